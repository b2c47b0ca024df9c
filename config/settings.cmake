# Deployment settings, all in one place. Tests override voice_host and pilot_ca with their own.
set(MORVAST_MAKER_SITE "https://morvast.app" CACHE STRING "Base address of the maker's web site (legal pages)")
set(MORVAST_SUPPORT_EMAIL "support@morvast.app" CACHE STRING "Support e-mail address shown on the pages")
set(MORVAST_STEAM_STORE_HOST "store.steampowered.com" CACHE STRING "Steam store host")
set(MORVAST_STEAM_COMMUNITY_HOST "steamcommunity.com" CACHE STRING "Steam community host")
set(MORVAST_STEAM_IMAGE_HOST "steamstatic.com" CACHE STRING "Steam static-content (image) domain")
set(MORVAST_VOICE_HOST "127.0.0.1" CACHE STRING "IP address of the voice host (port 17883)")
set(MORVAST_PILOT_CA "${CMAKE_CURRENT_LIST_DIR}/pilot_ca.pem" CACHE FILEPATH "PEM file of the one authority the voice link trusts")

# The test build (morvast-test): the same program with its outside services at local doubles.
set(MORVAST_TEST_AUTHORITY_DIR "${CMAKE_BINARY_DIR}/test-authority")
set(MORVAST_TEST_AUTHORITY_CERT "${MORVAST_TEST_AUTHORITY_DIR}/ca.pem")
set(MORVAST_TEST_AUTHORITY_KEY "${MORVAST_TEST_AUTHORITY_DIR}/ca.key")
# The Steam double's authority and server certificate (made in tests/steam) and its fixed HTTPS port.
set(MORVAST_STEAM_DOUBLE_PKI_DIR "${CMAKE_BINARY_DIR}/tests/steam/pki")
set(MORVAST_STEAM_DOUBLE_PORT 17884)
