#!/usr/bin/env bash
# Fails when one of our C++ files differs from what the repository's .clang-format makes of it,
# naming the places.
set -euo pipefail
cd "$(dirname "$0")/../.."
find src server tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -P 4 -n 50 clang-format --dry-run -Werror
