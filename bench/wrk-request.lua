-- wrk script for run-backend-bench.sh: every request uses the method, body and headers taken
-- from the environment, and done() prints one machine-readable result line.
--   BENCH_METHOD   GET or POST (default GET)
--   BENCH_BODY     request body (default none)
--   BENCH_APIKEY   value of the apikey header
--   BENCH_TOKEN    access token for "Authorization: Bearer" (optional)

wrk.method = os.getenv("BENCH_METHOD") or "GET"
local body = os.getenv("BENCH_BODY")
if body and body ~= "" then
  wrk.body = body
  wrk.headers["Content-Type"] = "application/json"
end
wrk.headers["apikey"] = os.getenv("BENCH_APIKEY") or ""
local token = os.getenv("BENCH_TOKEN")
if token and token ~= "" then
  wrk.headers["Authorization"] = "Bearer " .. token
end

function done(summary, latency, requests)
  local e = summary.errors
  local seconds = summary.duration / 1e6
  io.write(string.format(
    "BENCH_RESULT requests=%d rps=%.1f p50_ms=%.2f p99_ms=%.2f non2xx=%d sockerr=%d timeouts=%d\n",
    summary.requests, summary.requests / seconds,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    e.status, e.connect + e.read + e.write, e.timeout))
end
