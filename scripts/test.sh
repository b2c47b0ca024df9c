#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh

# The C++ tree keeps the project's format (.clang-format).
find src tests bench config \( -name '*.cpp' -o -name '*.hpp' \) -print0 | xargs -0 clang-format --dry-run -Werror

bash scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 900 -j "$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))"
# Sanitizer and fuzzing build of the native cores (clang).
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMORVAST_SANITIZE=ON -DMORVAST_FUZZ=ON -DMORVAST_NATIVE_ONLY=ON -DMORVAST_WINDOWS=OFF
cmake --build build-san --parallel "$(nproc)"
ctest --test-dir build-san --output-on-failure --timeout 900 -j "$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))"
