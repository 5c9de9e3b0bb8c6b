#!/bin/sh
# Installs the source text of the verse tables, the npm package quran-json 3.1.2,
# into tools/quran/.source/ (ignored by git). Only the generator needs it, not the build.
set -e
cd "$(dirname "$0")"
npm install --prefix .source --no-save --no-audit --no-fund quran-json@3.1.2
