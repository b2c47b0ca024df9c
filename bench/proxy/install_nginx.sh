#!/usr/bin/env bash
# Installs the relay the proxy benchmark measures beside ours: Debian's nginx with its stream
# module. Only the benchmark needs it; the program and its tests do not.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root (it installs Debian packages)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends nginx libnginx-mod-stream
# The benchmark starts its own unprivileged instance on loopback with its own configuration;
# the system service is neither needed nor touched.
