#!/usr/bin/env bash
# Retakes docs/screenshot.png, the picture at the top of the README: the real
# window under Xvfb with a generated log opened and analysed; and
# docs/screenshot-settings.png, the same window on its Settings page; and
# docs/screenshot-filter.png, the table filtered with a column summarized; and
# docs/screenshot-summary.png, the blocked records' sources summarized by address;
# and docs/screenshot-designer.png, the layout designer over the two-line example.
# With --context-menu FILE it also saves the whole screen with the result
# list's context menu open, for a look at the menu.
set -euo pipefail
cd "$(dirname "$0")/.."

menu_picture=""
if [ "${1:-}" = --context-menu ]; then
  menu_picture=${2:?"--context-menu needs a file name"}
fi

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target lornet-screenshot lornet-loggen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/tools/lornet-loggen 300 "$work/mail-log.txt"

run_log_in_xvfb() {
  # Recent files go to a settings folder of its own, not the user's.
  XDG_CONFIG_HOME="$work/config" \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    build/release/tools/lornet-screenshot "$@"
}
run_in_xvfb() {
  run_log_in_xvfb "$work/mail-log.txt" "$@"
}
mkdir -p docs
run_in_xvfb docs/screenshot.png
echo "Wrote docs/screenshot.png"
run_in_xvfb docs/screenshot-settings.png --settings
echo "Wrote docs/screenshot-settings.png"
run_in_xvfb docs/screenshot-filter.png --filter "-Priority:debug BLOCK" --summary Category
echo "Wrote docs/screenshot-filter.png"
run_in_xvfb docs/screenshot-summary.png --filter BLOCK --summary Source
echo "Wrote docs/screenshot-summary.png"
run_log_in_xvfb examples/two-line-log.txt docs/screenshot-designer.png --designer
echo "Wrote docs/screenshot-designer.png"
if [ -n "$menu_picture" ]; then
  run_in_xvfb "$menu_picture" --context-menu
  echo "Wrote $menu_picture"
fi
