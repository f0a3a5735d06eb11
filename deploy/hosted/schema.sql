-- Morvik Learning on a managed PostgreSQL deployment: the three tables the app reads and
-- writes, their row access policies, the touch_device procedure and the indexes of the app's
-- queries. Needs auth.uid() and the roles "authenticated" and "anon" (see README.md).
-- Run as the owner of the public schema; running it again changes nothing.

-- One row per user, keyed by the user's id.
create table if not exists public.profiles (
    id uuid primary key,
    email text,
    name text,
    language text default 'en',
    learning_style text,
    onboarding_complete boolean default false,
    streak bigint default 0,
    last_active_day text,
    progress jsonb default '{}' check (jsonb_typeof(progress) = 'object'),
    recent_topics jsonb default '[]' check (jsonb_typeof(recent_topics) = 'array')
);

-- The app's records: courses ("projects"), cached lessons ("lesson_cache"), "subjects".
create table if not exists public.user_items (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid(),
    collection text not null,
    data jsonb not null default '{}' check (jsonb_typeof(data) = 'object'),
    created_at timestamptz not null default now()
);

-- One row per installation of the app and user; written by touch_device.
create table if not exists public.user_devices (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid(),
    install_id text not null,
    label text,
    platform text,
    app_version text,
    last_seen timestamptz,
    revoked_at timestamptz,
    created_at timestamptz not null default now(),
    unique (user_id, install_id)
);

-- A user's records of one collection, newest first.
create index if not exists user_items_owner_created
    on public.user_items (user_id, collection, created_at desc);
-- The first record of a user and collection whose data names a topic. Under the policies
-- "->>" is applied after them (it is not leakproof), so a user's lookup is searched by the
-- first two columns and the topic compared on those rows; past the policies by all three.
create index if not exists user_items_owner_topic
    on public.user_items (user_id, collection, (data ->> 'topic'));
-- The devices page: a user's devices not revoked, last seen first.
create index if not exists user_devices_owner_seen
    on public.user_devices (user_id, last_seen desc) where revoked_at is null;

-- Each signed-in user sees and writes only their own rows; a row written in someone else's
-- name is refused. The caller's id is read once per statement, not once per row.
alter table public.profiles enable row level security;
alter table public.user_items enable row level security;
alter table public.user_devices enable row level security;

drop policy if exists profiles_own on public.profiles;
create policy profiles_own on public.profiles for all to authenticated
    using (id = (select auth.uid())) with check (id = (select auth.uid()));
drop policy if exists user_items_own on public.user_items;
create policy user_items_own on public.user_items for all to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
drop policy if exists user_devices_own on public.user_devices;
create policy user_devices_own on public.user_devices for all to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

-- Signed out ("anon") a read finds nothing, as no policy names that role, and every write is
-- refused. Managed deployments grant anon everything by default, hence the revokes.
revoke all on public.profiles, public.user_items, public.user_devices from anon;
grant select on public.profiles, public.user_items, public.user_devices to anon;
grant select, insert, update, delete
    on public.profiles, public.user_items, public.user_devices to authenticated;

-- Records the caller's installation as seen now, creating its row if absent; answers whether
-- the installation was revoked. It runs with the caller's rights, so the policies above hold.
create or replace function public.touch_device(
    p_install_id text,
    p_label text default null,
    p_platform text default null,
    p_app_version text default null)
returns jsonb
language plpgsql
volatile
security invoker
set search_path = ''
as $$
declare
    caller uuid := auth.uid();
    install text := btrim(coalesce(p_install_id, ''));
    revoked timestamptz;
begin
    if caller is null then
        raise exception 'permission denied for function touch_device' using errcode = '42501';
    end if;
    if install = '' or length(install) > 200 then
        raise exception 'p_install_id must be a non-empty text' using errcode = '22023';
    end if;
    insert into public.user_devices as d
        (user_id, install_id, label, platform, app_version, last_seen)
    values (caller, install, left(coalesce(p_label, ''), 200),
            left(coalesce(p_platform, ''), 100), left(coalesce(p_app_version, ''), 50), now())
    on conflict (user_id, install_id) do update
        set label = excluded.label, platform = excluded.platform,
            app_version = excluded.app_version, last_seen = excluded.last_seen
    returning d.revoked_at into revoked;
    return jsonb_build_object('revoked', revoked is not null);
end
$$;

revoke all on function public.touch_device(text, text, text, text) from public, anon;
grant execute on function public.touch_device(text, text, text, text) to authenticated;

-- The REST layer reads the schema again.
notify pgrst, 'reload schema';
