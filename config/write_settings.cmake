# Writes one build's settings unit: OUTPUT from TEMPLATE, with the PEM file PILOT_CA embedded.
# Run with cmake -P; the other template values come as -D definitions. An unchanged unit is left
# untouched, so nothing recompiles.
file(READ "${PILOT_CA}" PILOT_CA_PEM)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
