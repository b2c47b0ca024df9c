#!/bin/sh
# Runs a command in a network namespace of its own with only loopback, up: a suite that binds the
# fixed ports (voice 17883, Steam double 17884) never meets another run on the same machine, and
# nothing it starts reaches outside.
set -eu
exec unshare --net sh -c 'ip link set lo up && exec "$@"' own_network "$@"
