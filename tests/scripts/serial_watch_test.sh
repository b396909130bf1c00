#!/usr/bin/env bash
# The test run's watch over the machine's serial devices, on files of this test's own that stand for a device and
# for the lock folder: a run that touches neither passes, one that opens the device or takes its lock fails and names
# it, the lock of a line of another name passes, the tests' own failure stays theirs, a look into the watch's own folder
# is no open of a device, and a run ended by a request to end leaves no watch behind.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lock" "$scratch/tmp"
export TMPDIR="$scratch/tmp"
: >"$scratch/ttyS9"
machine_serial_devices() { printf '%s\n' "$scratch/ttyS9"; }
serial_lock_folders() { printf '%s\n' "$scratch/lock"; }

passed=0
failed=0
# expect STATUS WORDS COMMAND...: the watched command answers STATUS, and the report of what it touched holds WORDS,
# or, with no words, there is no such report.
expect() {
    local want="$1" words="$2" got=0 told
    shift 2
    with_serial_ports_untouched "$@" 2>"$scratch/said" || got=$?
    if [[ -n "$words" ]]; then
        grep -qF -- "$words" "$scratch/said" && told=yes || told=no
    else
        grep -q "serial devices of this machine" "$scratch/said" && told=no || told=yes
    fi
    if [[ "$got" == "$want" && "$told" == yes ]]; then
        passed=$((passed + 1))
    else
        printf 'FAILED: %s answered %s, not %s with "%s":\n' "$*" "$got" "$want" "$words"
        cat "$scratch/said"
        failed=$((failed + 1))
    fi
}

device="$scratch/ttyS9"
lock="$scratch/lock/LCK..ttyS9"
expect 0 "" true
expect 1 "1 $device" sh -c "cat '$device'"
expect 1 "1 $(cd "$scratch/lock" && pwd -P)/LCK..ttyS9" sh -c "touch '$lock' && rm '$lock'"
expect 0 "" sh -c "touch '$scratch/lock/LCK..pts_3' && ls '$scratch/lock' >/dev/null && rm '$scratch/lock/LCK..pts_3'"
expect 3 "" sh -c 'exit 3'
expect 1 "2 $device" sh -c "cat '$device'; cat '$device'; exit 3"

expect 0 "" sh -c "ls '$scratch'/tmp/*/marks '$scratch'/tmp/* >/dev/null"

# Ended by a request to end while the tests run: the run answers as ended, and neither the watch nor its folder stays.
got=0
(with_serial_ports_untouched sh -c 'kill -TERM "$PPID"; sleep 0.3') 2>/dev/null || got=$?
sleep 0.2
if [[ "$got" == 143 ]] && ! pgrep -f "inotifywait.*$scratch" >/dev/null && [[ -z "$(ls -A "$scratch/tmp")" ]]; then
    passed=$((passed + 1))
else
    printf 'FAILED: a run ended by a request answered %s and left: %s %s\n' "$got" \
        "$(pgrep -af "inotifywait.*$scratch" || true)" "$(ls -A "$scratch/tmp")"
    failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
((failed == 0))
