#!/bin/sh
# Runs a command in a private network namespace: loopback plus a veth with 198.18.0.1/24 and a default
# route (some engines offer only the default-route address). No media leaves the namespace and its ports
# never clash with other runs. Any set-up failure fails the run.
set -eu
if [ "${VOICE_SERVICE_NETNS:-}" != 1 ]; then
  exec unshare -n env VOICE_SERVICE_NETNS=1 "$0" "$@"
fi
ip link set lo up
ip link add v0 type veth peer name v1
ip addr add 198.18.0.1/24 dev v0
ip link set v0 up
ip link set v1 up
ip route add default dev v0
exec "$@"
