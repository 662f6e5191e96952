#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says (clang-format
# 14, Debian 12's). To lay a file out: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror --style=file
