// End-to-end compatibility check: the standard JavaScript client (@supabase/supabase-js,
// used unchanged) against a running morvik-backend.
//
// Starts nothing itself. Environment:
//   MORVIK_URL  base URL of the backend, e.g. http://127.0.0.1:54321
//   MORVIK_KEY  its publishable key (the `apikey`)
//
// Prints "ok - <check>" per passing check, stops at the first failure with
// "not ok - <check>" and the reason, and ends with "N passed, M failed".
// Exit status: 0 when every check passed, 1 on a failure, 2 on bad usage.

import { createClient, isAuthError, isAuthApiError, isAuthWeakPasswordError } from '@supabase/supabase-js'

const URL_ = process.env.MORVIK_URL
const KEY = process.env.MORVIK_KEY
if (!URL_ || !KEY) {
  console.error('check.mjs: set MORVIK_URL and MORVIK_KEY')
  process.exit(2)
}

// ---------------------------------------------------------------------------------------------
// Tiny harness

class CheckFailure extends Error {}

let passed = 0
let failed = 0

function finish(code) {
  console.log(`${passed} passed, ${failed} failed`)
  process.exit(code)
}

async function check(name, fn) {
  try {
    await fn()
    passed++
    console.log(`ok - ${name}`)
  } catch (e) {
    failed++
    console.log(`not ok - ${name}`)
    const text = e instanceof CheckFailure ? e.message : (e && e.stack) || String(e)
    for (const line of String(text).split('\n')) console.log(`  # ${line}`)
    finish(1)
  }
}

function fail(msg) {
  throw new CheckFailure(msg)
}

function assert(cond, msg) {
  if (!cond) fail(msg)
}

function show(v) {
  try {
    return JSON.stringify(v)
  } catch {
    return String(v)
  }
}

// Describes any error object the client returns (AuthError or PostgREST error).
function describeError(error) {
  if (!error) return 'no error'
  const parts = []
  if (error.name) parts.push(`name=${error.name}`)
  if (error.status !== undefined) parts.push(`status=${error.status}`)
  if (error.code !== undefined) parts.push(`code=${show(error.code)}`)
  parts.push(`message=${show(error.message)}`)
  if (error.details) parts.push(`details=${show(error.details)}`)
  if (error.hint) parts.push(`hint=${show(error.hint)}`)
  return parts.join(' ')
}

// A PostgREST-style result { data, error, status } must have no error.
function expectOk(res, what) {
  if (res.error) fail(`${what}: unexpected error (HTTP ${res.status}): ${describeError(res.error)}`)
  return res.data
}

function expectArray(data, what) {
  if (!Array.isArray(data)) fail(`${what}: expected a JSON array, got ${show(data)}`)
  return data
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

// Realtime is not part of this protocol and is never used here, but the client builds its
// realtime part eagerly and, on Node 20 (no global WebSocket), refuses to do so without a
// transport. Hand it one that fails if anything ever tries to open a socket.
class NoWebSocket {
  constructor() {
    throw new Error('realtime is not used by this check')
  }
}
const realtimeOptions = globalThis.WebSocket ? {} : { transport: NoWebSocket }

function makeClient(extraAuth = {}) {
  return createClient(URL_, KEY, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false, ...extraAuth },
    realtime: realtimeOptions,
  })
}

// ---------------------------------------------------------------------------------------------
// Fixtures

const tag = `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}`
const emailA = `anna.${tag}@example.com`
const emailB = `ben.${tag}@example.com`
const emailC = `cleo.${tag}@example.com`
const passwordA = 'correct-horse-1'
const passwordA2 = 'battery-staple-2'
const passwordB = 'another-secret-3'
const passwordC = 'pkce-secret-4'

const a = makeClient() // user A, default (implicit) flow
const b = makeClient() // user B, default flow
const anon = makeClient() // no session of its own: error cases, fresh sign-ins
const pkce = makeClient({ flowType: 'pkce' })

let userA = null
let sessionA = null
let userB = null
let projectOld = null
let projectNew = null
let deviceId = null
const installId = `install-${tag}`
const installId2 = `install2-${tag}`

// ---------------------------------------------------------------------------------------------
// Auth

await check('auth.signUp (email + password) returns a session and a user', async () => {
  const { data, error } = await a.auth.signUp({ email: emailA, password: passwordA })
  if (error) fail(`signUp failed: ${describeError(error)}`)
  assert(data.user, `no user in reply: ${show(data)}`)
  assert(typeof data.user.id === 'string' && data.user.id.length > 0, `user.id missing: ${show(data.user)}`)
  assert(data.user.email === emailA, `user.email is ${show(data.user.email)}, expected ${show(emailA)}`)
  const s = data.session
  assert(s, `signUp returned no session (confirmation should be off); data=${show(data)}`)
  assert(typeof s.access_token === 'string' && s.access_token.split('.').length === 3,
    `access_token is not a JWT: ${show(s.access_token)}`)
  assert(typeof s.refresh_token === 'string' && s.refresh_token.length > 0, `refresh_token missing`)
  assert(typeof s.expires_in === 'number' && s.expires_in > 0, `expires_in missing: ${show(s.expires_in)}`)
  assert(typeof s.expires_at === 'number', `expires_at missing: ${show(s.expires_at)}`)
  assert(String(s.token_type).toLowerCase() === 'bearer', `token_type is ${show(s.token_type)}`)
  assert(s.user && s.user.id === data.user.id, `session.user.id differs from user.id`)
  const cur = await a.auth.getSession()
  assert(cur.data.session && cur.data.session.access_token === s.access_token,
    'the client did not keep the session from signUp')
  userA = data.user
  sessionA = s
})

await check('auth.signInWithPassword returns a session for the same user', async () => {
  const { data, error } = await a.auth.signInWithPassword({ email: emailA, password: passwordA })
  if (error) fail(`signInWithPassword failed: ${describeError(error)}`)
  assert(data.session && data.session.access_token && data.session.refresh_token,
    `no session in reply: ${show(data)}`)
  assert(data.user && data.user.id === userA.id, `user.id ${show(data.user && data.user.id)} != ${userA.id}`)
  sessionA = data.session
})

await check('auth.refreshSession issues a new refresh token for the same user', async () => {
  const old = sessionA.refresh_token
  const { data, error } = await a.auth.refreshSession()
  if (error) fail(`refreshSession failed: ${describeError(error)}`)
  assert(data.session, `no session after refresh: ${show(data)}`)
  assert(data.session.refresh_token && data.session.refresh_token !== old,
    `refresh token not rotated (old ${show(old)}, new ${show(data.session.refresh_token)})`)
  assert(data.session.access_token, 'no access token after refresh')
  assert(data.user && data.user.id === userA.id, `refresh returned user ${show(data.user && data.user.id)}, expected ${userA.id}`)
  sessionA = data.session
})

await check('auth.getUser with the refreshed access token returns the user', async () => {
  const { data, error } = await a.auth.getUser()
  if (error) fail(`getUser failed: ${describeError(error)}`)
  assert(data.user && data.user.id === userA.id && data.user.email === emailA,
    `getUser returned ${show(data.user)}`)
})

await check('wrong password gives AuthError "Invalid login credentials"', async () => {
  const { data, error } = await anon.auth.signInWithPassword({ email: emailA, password: 'not-the-password' })
  assert(error, `sign-in with a wrong password succeeded: ${show(data)}`)
  assert(isAuthError(error), `error is not an AuthError: ${describeError(error)}`)
  assert(error.message === 'Invalid login credentials', `message: ${describeError(error)}`)
  assert(error.status === 400, `status should be 400: ${describeError(error)}`)
  assert(error.code === 'invalid_credentials', `code should be "invalid_credentials": ${describeError(error)}`)
  assert(!data.session, 'a session came back with the error')
  const unknown = await anon.auth.signInWithPassword({ email: `nobody.${tag}@example.com`, password: 'whatever-1' })
  assert(unknown.error && unknown.error.message === 'Invalid login credentials',
    `unknown user should get the same answer: ${describeError(unknown.error)}`)
})

await check('duplicate signUp gives "User already registered"', async () => {
  const { data, error } = await anon.auth.signUp({ email: emailA, password: passwordA })
  assert(error, `duplicate signUp succeeded: ${show(data)}`)
  assert(isAuthApiError(error), `error is not an AuthApiError: ${describeError(error)}`)
  assert(error.message === 'User already registered', `message: ${describeError(error)}`)
  assert(error.status === 422, `status should be 422: ${describeError(error)}`)
  assert(error.code === 'user_already_exists', `code should be "user_already_exists": ${describeError(error)}`)
})

await check('short password gives a weak-password error', async () => {
  const { data, error } = await anon.auth.signUp({ email: `short.${tag}@example.com`, password: '12345' })
  assert(error, `signUp with a 5-character password succeeded: ${show(data)}`)
  assert(isAuthWeakPasswordError(error), `error is not an AuthWeakPasswordError: ${describeError(error)}`)
  assert(error.code === 'weak_password', `code should be "weak_password": ${describeError(error)}`)
  assert(error.status === 422, `status should be 422: ${describeError(error)}`)
  assert(Array.isArray(error.reasons) && error.reasons.length > 0,
    `weak_password.reasons should be a non-empty array: ${show(error.reasons)}`)
})

// ---------------------------------------------------------------------------------------------
// Tables

await check("profiles: insert({id, email, name}).select() returns the row", async () => {
  const res = await a.from('profiles').insert({ id: userA.id, email: emailA, name: 'Anna' }).select()
  const rows = expectArray(expectOk(res, 'insert'), 'insert')
  assert(rows.length === 1, `expected 1 row, got ${show(rows)}`)
  const r = rows[0]
  assert(r.id === userA.id && r.email === emailA && r.name === 'Anna', `row differs: ${show(r)}`)
})

await check("profiles: select('*').eq('id').maybeSingle() returns one object", async () => {
  const res = await a.from('profiles').select('*').eq('id', userA.id).maybeSingle()
  const row = expectOk(res, 'maybeSingle')
  assert(row && !Array.isArray(row), `expected one object, got ${show(row)}`)
  assert(row.id === userA.id && row.name === 'Anna', `row differs: ${show(row)}`)
  const none = await a.from('profiles').select('*').eq('id', '00000000-0000-0000-0000-000000000000').maybeSingle()
  assert(!none.error && none.data === null, `no matching row should give data null, no error: data=${show(none.data)} ${describeError(none.error)}`)
})

await check("profiles: update({name}).eq('id') changes the row", async () => {
  const res = await a.from('profiles').update({ name: 'Anna K.' }).eq('id', userA.id)
  expectOk(res, 'update')
  assert(res.status === 204, `update without representation should answer 204, got ${res.status}`)
  const after = await a.from('profiles').select('name').eq('id', userA.id)
  const rows = expectArray(expectOk(after, 'select after update'), 'select after update')
  assert(rows.length === 1 && rows[0].name === 'Anna K.', `name not updated: ${show(rows)}`)
})

await check("user_items: insert(...).select('id').single() returns only the new id", async () => {
  const res = await a.from('user_items')
    .insert({ user_id: userA.id, collection: 'projects', data: { topic: 'Foto', n: 1 } })
    .select('id').single()
  const row = expectOk(res, 'insert')
  assert(row && !Array.isArray(row), `expected one object, got ${show(row)}`)
  assert(row.id !== undefined && row.id !== null, `no id in ${show(row)}`)
  assert(Object.keys(row).join(',') === 'id', `select('id') should return only id, got ${show(row)}`)
  projectOld = row.id
})

await check("user_items: select('*').eq(user_id).eq(collection).order('created_at', desc) lists newest first", async () => {
  // created_at is set by the backend; wait so the two rows cannot share a timestamp.
  await sleep(1100)
  const ins = await a.from('user_items')
    .insert({ user_id: userA.id, collection: 'projects', data: { topic: 'Chemie', n: 2 } })
    .select('id').single()
  projectNew = expectOk(ins, 'second insert').id
  // A row of another collection must not show up.
  expectOk(await a.from('user_items').insert({ user_id: userA.id, collection: 'subjects', data: { topic: 'X' } }),
    'insert into subjects')
  const res = await a.from('user_items').select('*')
    .eq('user_id', userA.id).eq('collection', 'projects').order('created_at', { ascending: false })
  const rows = expectArray(expectOk(res, 'select'), 'select')
  assert(rows.length === 2, `expected the 2 project rows, got ${show(rows)}`)
  assert(String(rows[0].id) === String(projectNew) && String(rows[1].id) === String(projectOld),
    `order wrong: expected ids [${projectNew}, ${projectOld}], got [${rows.map((r) => r.id)}]`)
  for (const r of rows) {
    assert(r.user_id === userA.id && r.collection === 'projects', `row differs: ${show(r)}`)
    assert(r.created_at && !Number.isNaN(Date.parse(r.created_at)), `created_at not a timestamp: ${show(r)}`)
  }
  assert(Date.parse(rows[0].created_at) > Date.parse(rows[1].created_at),
    `created_at not descending: ${rows[0].created_at}, ${rows[1].created_at}`)
  assert(rows[1].data && rows[1].data.topic === 'Foto' && rows[1].data.n === 1,
    `data should round-trip as a JSON object: ${show(rows[1].data)}`)
})

await check("user_items: select().eq(...).eq('data->>topic', 'Foto').limit(1) finds the lesson_cache row", async () => {
  expectOk(await a.from('user_items').insert([
    { user_id: userA.id, collection: 'lesson_cache', data: { topic: 'Chemie', lesson: 'c' } },
    { user_id: userA.id, collection: 'lesson_cache', data: { topic: 'Foto', lesson: 'f' } },
  ]), 'insert lesson_cache rows')
  const res = await a.from('user_items').select()
    .eq('user_id', userA.id).eq('collection', 'lesson_cache').eq('data->>topic', 'Foto').limit(1)
  const rows = expectArray(expectOk(res, 'select'), 'select')
  assert(rows.length === 1, `expected 1 row, got ${show(rows)}`)
  assert(rows[0].collection === 'lesson_cache' && rows[0].data && rows[0].data.topic === 'Foto' && rows[0].data.lesson === 'f',
    `wrong row: ${show(rows[0])}`)
  const none = await a.from('user_items').select()
    .eq('user_id', userA.id).eq('collection', 'lesson_cache').eq('data->>topic', 'Geschichte').limit(1)
  assert(show(expectOk(none, 'select of a missing topic')) === '[]', `missing topic should give [], got ${show(none.data)}`)
})

await check("profiles: upsert(..., { onConflict: 'id', ignoreDuplicates: true }) ignores the duplicate", async () => {
  const res = await a.from('profiles')
    .upsert({ id: userA.id, email: emailA, name: 'Overwritten' }, { onConflict: 'id', ignoreDuplicates: true })
  expectOk(res, 'upsert')
  const after = await a.from('profiles').select('name').eq('id', userA.id)
  const rows = expectArray(expectOk(after, 'select after upsert'), 'select after upsert')
  assert(rows.length === 1 && rows[0].name === 'Anna K.', `duplicate was not ignored: ${show(rows)}`)
})

await check("user_items: delete().eq('id') removes the row", async () => {
  const res = await a.from('user_items').delete().eq('id', projectOld)
  expectOk(res, 'delete')
  const after = await a.from('user_items').select('id').eq('id', projectOld)
  assert(show(expectOk(after, 'select after delete')) === '[]', `row still there: ${show(after.data)}`)
  const other = await a.from('user_items').select('id').eq('id', projectNew)
  assert(expectArray(expectOk(other, 'select other row'), 'select other row').length === 1,
    'delete by id removed another row too')
})

// ---------------------------------------------------------------------------------------------
// Devices and the touch_device procedure

const touchArgs = (id, label) => ({ p_install_id: id, p_label: label, p_platform: 'linux', p_app_version: '1.0.0' })

await check("rpc('touch_device', ...) records the installation and returns { revoked: false }", async () => {
  const res = await a.rpc('touch_device', touchArgs(installId, 'Annas Laptop'))
  const data = expectOk(res, 'rpc')
  assert(data && typeof data === 'object' && !Array.isArray(data), `reply is not a JSON object: ${show(data)}`)
  assert(data.revoked === false, `revoked should be false, got ${show(data)}`)
})

await check("user_devices: select('*').is('revoked_at', null).order('last_seen', desc) lists own devices", async () => {
  await sleep(1100) // distinct last_seen for the order check
  expectOk(await a.rpc('touch_device', touchArgs(installId2, 'Annas Desktop')), 'rpc for a second device')
  const res = await a.from('user_devices').select('*').is('revoked_at', null).order('last_seen', { ascending: false })
  const rows = expectArray(expectOk(res, 'select'), 'select')
  assert(rows.length === 2, `expected 2 devices, got ${show(rows)}`)
  assert(rows[0].install_id === installId2 && rows[1].install_id === installId,
    `order wrong: expected [${installId2}, ${installId}], got [${rows.map((r) => r.install_id)}]`)
  const d = rows[1]
  assert(d.label === 'Annas Laptop' && d.platform === 'linux', `row differs: ${show(d)}`)
  assert(d.revoked_at === null, `revoked_at should be null: ${show(d)}`)
  assert(d.last_seen && !Number.isNaN(Date.parse(d.last_seen)), `last_seen not a timestamp: ${show(d)}`)
  assert(d.id !== undefined && d.id !== null, `no id: ${show(d)}`)
  deviceId = d.id
})

await check("user_devices: update({revoked_at}).eq('id') then touch_device returns { revoked: true }", async () => {
  const res = await a.from('user_devices').update({ revoked_at: new Date().toISOString() }).eq('id', deviceId)
  expectOk(res, 'update')
  const rpc = await a.rpc('touch_device', touchArgs(installId, 'Annas Laptop'))
  const data = expectOk(rpc, 'rpc after revoke')
  assert(data && data.revoked === true, `revoked should be true, got ${show(data)}`)
  const open = await a.from('user_devices').select('*').is('revoked_at', null)
  const rows = expectArray(expectOk(open, 'select not revoked'), 'select not revoked')
  assert(rows.length === 1 && rows[0].install_id === installId2,
    `revoked device should no longer be listed by is('revoked_at', null): ${show(rows)}`)
})

await check("user_devices: delete().eq('install_id') removes the device", async () => {
  const res = await a.from('user_devices').delete().eq('install_id', installId)
  expectOk(res, 'delete')
  const all = await a.from('user_devices').select('install_id')
  const rows = expectArray(expectOk(all, 'select after delete'), 'select after delete')
  assert(show(rows.map((r) => r.install_id)) === show([installId2]), `expected only ${installId2} left, got ${show(rows)}`)
})

await check('update naming an unknown column fails with a "schema cache" error', async () => {
  const res = await a.from('profiles').update({ no_such_column: 1 }).eq('id', userA.id)
  assert(res.error, `update of an unknown column succeeded (HTTP ${res.status})`)
  assert(typeof res.error.message === 'string' && res.error.message.includes('schema cache'),
    `message should mention "schema cache": ${describeError(res.error)}`)
  assert(res.error.code === 'PGRST204', `code should be PGRST204: ${describeError(res.error)}`)
  assert(res.status === 400, `status should be 400, got ${res.status}`)
})

// ---------------------------------------------------------------------------------------------
// Row access between users

await check("a second user sees none of the first user's rows", async () => {
  const { data, error } = await b.auth.signUp({ email: emailB, password: passwordB })
  if (error) fail(`signUp of the second user failed: ${describeError(error)}`)
  assert(data.session && data.user && data.user.id !== userA.id, `bad second session: ${show(data)}`)
  userB = data.user
  const p = await b.from('profiles').select('*').eq('id', userA.id)
  assert(show(expectOk(p, 'profiles')) === '[]', `profiles of A visible to B: ${show(p.data)}`)
  const i = await b.from('user_items').select('*').eq('user_id', userA.id)
  assert(show(expectOk(i, 'user_items')) === '[]', `user_items of A visible to B: ${show(i.data)}`)
  const d = await b.from('user_devices').select('*').is('revoked_at', null).order('last_seen', { ascending: false })
  assert(show(expectOk(d, 'user_devices')) === '[]', `user_devices of A visible to B: ${show(d.data)}`)
})

await check("a second user cannot change or delete the first user's rows (silently nothing)", async () => {
  expectOk(await b.from('profiles').update({ name: 'Hijacked' }).eq('id', userA.id), 'update A profile as B')
  expectOk(await b.from('user_items').delete().eq('id', projectNew), 'delete A item as B')
  const p = await a.from('profiles').select('name').eq('id', userA.id)
  assert(show(expectOk(p, 'A reads profile')) === show([{ name: 'Anna K.' }]), `B changed A's profile: ${show(p.data)}`)
  const i = await a.from('user_items').select('id').eq('id', projectNew)
  assert(expectArray(expectOk(i, 'A reads item'), 'A reads item').length === 1, "B deleted A's item")
})

await check("inserting a user_items row with another user's user_id fails with 42501", async () => {
  const res = await b.from('user_items').insert({ user_id: userA.id, collection: 'projects', data: { topic: 'evil' } })
  assert(res.error, `insert for another user succeeded (HTTP ${res.status})`)
  assert(res.error.code === '42501', `code should be 42501: ${describeError(res.error)}`)
  assert(res.status === 403, `status should be 403, got ${res.status}`)
  const i = await a.from('user_items').select('id').eq('user_id', userA.id).eq('collection', 'projects')
  assert(expectArray(expectOk(i, 'A reads projects'), 'A reads projects').length === 1, `a row was added for A: ${show(i.data)}`)
})

// ---------------------------------------------------------------------------------------------
// Password change, sign-out, PKCE

await check('auth.updateUser({password}) changes the password', async () => {
  const { data, error } = await a.auth.updateUser({ password: passwordA2 })
  if (error) fail(`updateUser failed: ${describeError(error)}`)
  assert(data.user && data.user.id === userA.id, `updateUser returned ${show(data.user)}`)
  const fresh = await anon.auth.signInWithPassword({ email: emailA, password: passwordA2 })
  assert(!fresh.error && fresh.data.session, `sign-in with the new password failed: ${describeError(fresh.error)}`)
  await anon.auth.signOut({ scope: 'local' })
  const old = await makeClient().auth.signInWithPassword({ email: emailA, password: passwordA })
  assert(old.error && old.error.message === 'Invalid login credentials',
    `the old password still works or gives another error: ${describeError(old.error)}`)
})

await check('auth.signOut() ends the session', async () => {
  const cur = await a.auth.getSession()
  const rt = cur.data.session && cur.data.session.refresh_token
  assert(rt, 'no session before signOut')
  const { error } = await a.auth.signOut()
  if (error) fail(`signOut failed: ${describeError(error)}`)
  const after = await a.auth.getSession()
  assert(after.data.session === null, 'client still has a session after signOut')
  const reuse = await makeClient().auth.refreshSession({ refresh_token: rt })
  assert(reuse.error, 'the refresh token of the signed-out session still works')
  // Without a session the client sends the publishable key as bearer: nothing of A is visible.
  const p = await a.from('profiles').select('*').eq('id', userA.id)
  assert(show(expectOk(p, 'anonymous select')) === '[]', `signed-out client still sees A's profile: ${show(p.data)}`)
})

await check('PKCE client: signUp and signInWithPassword return sessions', async () => {
  const up = await pkce.auth.signUp({ email: emailC, password: passwordC })
  if (up.error) fail(`PKCE signUp failed: ${describeError(up.error)}`)
  assert(up.data.session && up.data.session.access_token, `PKCE signUp returned no session: ${show(up.data)}`)
  const inn = await pkce.auth.signInWithPassword({ email: emailC, password: passwordC })
  if (inn.error) fail(`PKCE signIn failed: ${describeError(inn.error)}`)
  assert(inn.data.session && inn.data.user.email === emailC, `PKCE signIn returned ${show(inn.data)}`)
  const out = await pkce.auth.signOut()
  if (out.error) fail(`PKCE signOut failed: ${describeError(out.error)}`)
})

await check('PKCE client: resetPasswordForEmail returns no error', async () => {
  const { error } = await pkce.auth.resetPasswordForEmail(emailA)
  if (error) fail(`resetPasswordForEmail failed: ${describeError(error)}`)
  const unknown = await pkce.auth.resetPasswordForEmail(`nobody.${tag}@example.com`)
  if (unknown.error) fail(`resetPasswordForEmail for an unknown address should not reveal it: ${describeError(unknown.error)}`)
})

finish(0)
