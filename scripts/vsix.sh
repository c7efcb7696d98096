#!/usr/bin/env bash
# Packages the VS Code extension (editors/vscode) as a .vsix file, offline: installs its npm
# packages from the lock file without running their install scripts when node_modules is
# missing or older than the lock file, then packs it with the vsce of the lock file.
# Usage: scripts/vsix.sh OUT.vsix
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/vsix.sh OUT.vsix" >&2; exit 2; }
out=$(realpath -m -- "$1")
major=$(node -p "process.versions.node.split('.')[0]")
[ "$major" -ge 20 ] || { echo "scripts/vsix.sh: для упаковки нужен Node.js 20 или новее (здесь $major)" >&2; exit 1; }
cd "$(dirname "$0")/../editors/vscode"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --ignore-scripts --no-audit --no-fund
fi
mkdir -p "$(dirname "$out")"
node_modules/.bin/vsce package --no-git-tag-version --no-update-package-json \
    --allow-missing-repository --skip-license --out "$out"
