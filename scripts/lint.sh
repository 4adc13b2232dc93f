#!/usr/bin/env bash
# The style and fault checks on the C++ files a change touches: clang-format on the changed lines
# (git clang-format) and clang-tidy (.clang-tidy) on the changed .cpp files, against BASE (default:
# the commit before HEAD). A report: it exits 0 whatever it finds, unless --strict is given.
#   scripts/lint.sh [--strict] [BASE]
# Needs build/compile_commands.json (scripts/setup.sh makes it).
set -uo pipefail
cd "$(dirname "$0")/.."
strict=0
if [ "${1:-}" = --strict ]; then strict=1; shift; fi
base="${1:-HEAD~1}"
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "lint: no commit $base to compare with; nothing checked"
  exit 0
fi
mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h' | grep -v '^build')
if ((${#files[@]} == 0)); then
  echo "lint: no C++ file changed since $base"
  exit 0
fi
found=0
echo "lint: format of the changed lines in ${#files[@]} file(s) since $base"
if out=$(git clang-format --quiet --diff "$base" -- "${files[@]}" 2>&1) && [ -n "$out" ] &&
   [ "$out" != "no modified files to format" ]; then
  echo "$out"
  found=1
fi
cpps=()
for f in "${files[@]}"; do [[ $f == *.cpp && -f $f ]] && cpps+=("$f"); done
if ((${#cpps[@]})) && [ -f build/compile_commands.json ]; then
  echo "lint: clang-tidy on ${#cpps[@]} file(s)"
  if ! clang-tidy -p build --quiet "${cpps[@]}" 2>/dev/null | grep -E -A3 'warning:|error:'; then :; else found=1; fi
fi
if ((found)); then
  echo "lint: findings above"
  ((strict)) && exit 1
else
  echo "lint: clean"
fi
exit 0
