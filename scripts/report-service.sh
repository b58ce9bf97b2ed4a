# Sourced by the scripts that download from the loopback LoTW report service.
#
# stop_report_service: stops the service started last, if any; for the script's exit as well.
#
# start_report_service FIXTURE OUT ERR OPTIONS...: starts the report fixture service FIXTURE
# with OPTIONS in the background, its standard output in OUT and its errors in ERR, and waits
# until it listens (ten seconds at most). Sets service_pid and service_port; ends the calling
# script with the service's errors when it does not start.
start_report_service() {
    local fixture=$1 out=$2 err=$3
    shift 3
    "$fixture" "$@" >"$out" 2>"$err" &
    service_pid=$!
    for _ in $(seq 100); do
        grep -q '^port=' "$out" && break
        kill -0 "$service_pid" 2>/dev/null || { cat "$err" >&2; exit 1; }
        sleep 0.1
    done
    service_port=$(sed -n 's/^port=//p' "$out")
    [[ -n $service_port ]] || { echo "the report service did not start" >&2; exit 1; }
}

stop_report_service() {
    [[ -z ${service_pid:-} ]] || kill "$service_pid" 2>/dev/null || true
}
