-- TEST ONLY, never on a managed deployment: what such a deployment provides itself. The roles
-- "anon" and "authenticated", and auth.uid(), the caller's id from the request's token claims.
-- Here the caller's id is whatever request.jwt.claim.sub is set to.

do $$
begin
    if not exists (select from pg_roles where rolname = 'anon') then
        create role anon nologin;
    end if;
    if not exists (select from pg_roles where rolname = 'authenticated') then
        create role authenticated nologin;
    end if;
end
$$;

create schema if not exists auth;
grant usage on schema auth to anon, authenticated;

create or replace function auth.uid() returns uuid
language sql stable
as $$
    select nullif(current_setting('request.jwt.claim.sub', true), '')::uuid
$$;
