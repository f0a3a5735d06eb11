-- The profile's learning columns (experience points, daily goal, longest streak, last learning
-- day, streak protection). Optional: without them a write that names one fails, and the app
-- writes the other columns again without them. Run after schema.sql; again changes nothing.

alter table public.profiles
    add column if not exists xp bigint default 0,
    add column if not exists daily_goal bigint default 30,
    add column if not exists longest_streak bigint default 0,
    add column if not exists last_learn_day text,
    add column if not exists streak_freezes bigint default 1;

notify pgrst, 'reload schema';
