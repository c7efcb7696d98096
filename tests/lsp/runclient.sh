#!/bin/sh
# Runs an editor client against the server on a copy of the quest and checks what it wrote:
# every check passed, and every check that the client script makes was made.
# Usage: runclient.sh neovim|eglot VIRNQUEST QUEST SCRIPTS_DIR
set -eu
client=$1 server=$2 quest=$3 scripts=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$quest" "$work/quest.yaml"
export VIRN_LSP_SERVER="$server" VIRN_LSP_QUEST="$work/quest.yaml" VIRN_LSP_RESULT="$work/result"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"
case $client in
neovim) nvim --headless -u NONE -i NONE -n -c "luafile $scripts/nvim_client.lua" </dev/null ;;
eglot) emacs -Q --batch -L /usr/share/emacs/site-lisp/elpa/eglot-1.9 -l "$scripts/eglot_client.el" ;;
esac
[ -f "$work/result" ] || { echo "$client wrote no result" >&2; exit 1; }
cat "$work/result"
expected="diagnostics|diagnostic line|diagnostic column|diagnostic end|definition|hover|edit clears the finding|edit brings a finding|new finding line|server exit"
status=0
for name in $(echo "$expected" | tr ' |' '_ '); do
    name=$(echo "$name" | tr '_' ' ')
    grep -qx "ok $name" "$work/result" || { echo "missing: ok $name" >&2; status=1; }
done
if grep -q '^fail' "$work/result"; then status=1; fi
exit $status
