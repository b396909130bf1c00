# Steps that the project's scripts share: packages, configuring, building and a display for tests.
# Sourced by scripts/run, scripts/test, scripts/bench and .ci/run; it moves the shell to the repo root.
# Everything these steps print goes to standard error, so a script's standard output stays its own.

TALVANE_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TALVANE_SCRIPT="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
TALVANE_SCRIPT="${TALVANE_SCRIPT#"$TALVANE_REPO"/}"
cd "$TALVANE_REPO"

say() {
    printf '%s: %s\n' "$TALVANE_SCRIPT" "$*" >&2
}

die() {
    say "$*"
    exit 1
}

# The package names in scripts/packages.txt, without comments and blank lines.
wanted_packages() {
    sed -e 's/#.*//' -e 's/[[:space:]]\+//g' -e '/^$/d' "$TALVANE_REPO/scripts/packages.txt"
}

# Installs whatever scripts/packages.txt lists and the machine lacks; silent when nothing is missing.
ensure_packages() {
    local missing=() package
    while read -r package; do
        if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != *"ok installed"* ]]; then
            missing+=("$package")
        fi
    done < <(wanted_packages)
    ((${#missing[@]} == 0)) && return 0

    local as_root=()
    if ((EUID != 0)); then
        command -v sudo >/dev/null || die "missing packages (${missing[*]}) and no sudo to install them; install them as root"
        as_root=(sudo)
    fi
    say "installing missing packages: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2 ||
        die "apt-get update failed"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2 ||
        die "could not install: ${missing[*]}"
}

# Makes a locale such as ru_RU.UTF-8 available, generating it from the locales package when the machine lacks it.
ensure_locale() {
    local name="$1" plain
    # locale -a lists "ru_RU.utf8" for "ru_RU.UTF-8".
    plain="$(tr '[:upper:]' '[:lower:]' <<<"$name" | tr -d '-')"
    locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qxF "$plain" && return 0

    local as_root=()
    if ((EUID != 0)); then
        command -v sudo >/dev/null ||
            die "the locale $name is missing and there is no sudo to make it; as root: localedef -i ${name%%.*} -f ${name#*.} $name"
        as_root=(sudo)
    fi
    say "generating the locale $name"
    "${as_root[@]}" localedef -i "${name%%.*}" -f "${name#*.}" "$name" >&2 || die "could not generate the locale $name"
}

# Configures a preset from CMakePresets.json; cheap enough with Ninja to do every time.
configure() {
    local preset="$1"
    cmake --preset "$preset" >&2 || die "configuring preset '$preset' failed"
}

# Builds a preset, or some of its targets, on all cores unless JOBS says otherwise.
build() {
    local preset="$1"
    shift
    local targets=() jobs
    (($# > 0)) && targets=(--target "$@")
    jobs="$(jobs_count)"
    cmake --build --preset "$preset" --parallel "$jobs" "${targets[@]}" >&2 ||
        die "building preset '$preset' failed"
}

jobs_count() {
    if [[ -n "${JOBS:-}" ]]; then
        [[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || die "JOBS must be a positive number, not '$JOBS'"
        echo "$JOBS"
    else
        nproc
    fi
}

# Runs a command on the current display, or on a private virtual one when there is none.
with_display() {
    if [[ -n "${DISPLAY:-}" ]]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
    fi
}

# The driver manager's files of this machine and of this user (its drivers, system and user data sources, as
# `odbcinst -j` names them), each with a digest of its content or "absent": what no test may change.
odbc_fingerprint() {
    command -v odbcinst >/dev/null || return 0
    local file
    while read -r file; do
        if [[ -e "$file" ]]; then
            printf '%s %s\n' "$(sha256sum <"$file" | cut -d' ' -f1)" "$file"
        else
            printf 'absent %s\n' "$file"
        fi
    done < <(env -u ODBCSYSINI -u ODBCINI -u ODBCINSTINI odbcinst -j 2>/dev/null |
        sed -n -e 's/^DRIVERS\.*: //p' -e 's/^SYSTEM DATA SOURCES\.*: //p' -e 's/^USER DATA SOURCES\.*: //p')
}

# Runs the tests (a command and its arguments) and fails when they changed the machine's or the user's data sources.
with_odbc_unchanged() {
    local before after status=0
    before="$(odbc_fingerprint)"
    "$@" || status=$?
    after="$(odbc_fingerprint)"
    if [[ "$before" != "$after" ]]; then
        say "the tests changed the driver manager's files outside their own folders:"
        diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2 || true
        return 1
    fi
    return "$status"
}

# The serial devices of this machine that this user may open: its own lines and the adapters plugged in now. One
# that the user may not read is out of the tests' reach, and cannot be watched either.
machine_serial_devices() {
    local device
    for device in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA* /dev/rfcomm*; do
        [[ -c "$device" && -r "$device" ]] && printf '%s\n' "$device"
    done
    return 0
}

# The folders where serial lines are locked; /var/lock is /run/lock on most machines.
serial_lock_folders() {
    local folder
    for folder in /var/lock /run/lock; do
        [[ -d "$folder" && -r "$folder" && -x "$folder" ]] && printf '%s\n' "$folder"
    done
    return 0
}

# Runs the tests (a command and its arguments) and fails when, while they ran, a serial device of the machine was
# opened or the lock file of one taken: the tests reach their COM ports through pseudo-terminals of their own or
# files that do not exist, and a test that opened a real line could have reset an instrument on it or switched a
# supply's output on. The kernel reports each open without saying who made it, so a program of the machine that opens
# a serial line during the run is reported too.
with_serial_ports_untouched() {
    local devices=() locks watched=() folder own seen status=0 watcher
    mapfile -t devices < <(machine_serial_devices)
    if ((${#devices[@]} == 0)); then
        "$@"
        return
    fi
    command -v inotifywait >/dev/null || die "inotifywait (inotify-tools) is needed to watch the machine's serial devices"
    watched=("${devices[@]}")
    # One watch for each lock folder, however many names it has.
    locks=" "
    while read -r folder; do
        folder="$(cd "$folder" && pwd -P)/"
        [[ "$locks" == *" $folder "* ]] && continue
        watched+=("$folder")
        locks+="$folder "
    done < <(serial_lock_folders)
    # A folder of the watch's own, where a mark made after the tests tells that every event before it is written.
    own="$(mktemp -d)"
    mkdir "$own/marks"
    seen="$own/events"
    # A script's background job ignores the interrupt, so the watch is ended here however the run ends: by its end, by
    # a failure of the watch, or by Ctrl-C or a request to end.
    local callers_traps
    callers_traps="$(trap -p EXIT INT TERM)"
    trap 'kill "$watcher" 2>/dev/null; rm -rf "$own"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    inotifywait -m -e open,create --format '%w|%f|%e' "${watched[@]}" "$own/marks/" >"$seen" 2>"$own/setup" &
    watcher=$!
    # The watches are in place before the first test starts.
    for _ in $(seq 100); do
        grep -q 'Watches established' "$own/setup" 2>/dev/null && break
        kill -0 "$watcher" 2>/dev/null || die "cannot watch the machine's serial devices: $(cat "$own/setup")"
        sleep 0.05
    done
    "$@" || status=$?
    local watching=1
    kill -0 "$watcher" 2>/dev/null || watching=0
    : >"$own/marks/end"
    for _ in $(seq 100); do
        grep -qF "$own/marks/|end|" "$seen" && break
        sleep 0.05
    done
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    # A device opened, or a lock file created for one of the machine's devices by name.
    local names touched
    names="$(printf '%s\n' "${devices[@]}" | xargs -n1 basename | paste -sd'|')"
    touched="$(awk -F'|' -v locks="$locks" -v devices=" ${devices[*]} " -v names="^LCK[.][.]($names)\$" '
        index(locks, " " $1 " ") { if ($2 ~ names && $3 ~ /CREATE/) print $1 $2; next }
        index(devices, " " $1 " ") && $3 ~ /OPEN/ { print $1 }' "$seen" | sort | uniq -c)"
    rm -rf "$own"
    trap - EXIT INT TERM
    eval "$callers_traps"
    if ((!watching)); then
        say "the watch of the machine's serial devices stopped while the tests ran, so they were not watched to the end"
        return 1
    fi
    if [[ -n "$touched" ]]; then
        say "serial devices of this machine were opened, or their lock files taken, while the tests ran (times, device):"
        printf '%s\n' "$touched" >&2
        return 1
    fi
    return "$status"
}
