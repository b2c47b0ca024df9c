# Deployment settings, all in one place. Tests override voice_host and pilot_ca with their own.
set(MORVAST_MAKER_SITE "https://morvast.app" CACHE STRING "Base address of the maker's web site (legal pages)")
set(MORVAST_SUPPORT_EMAIL "support@morvast.app" CACHE STRING "Support e-mail address shown on the pages")
set(MORVAST_STEAM_STORE_HOST "store.steampowered.com" CACHE STRING "Steam store host")
set(MORVAST_STEAM_COMMUNITY_HOST "steamcommunity.com" CACHE STRING "Steam community host")
set(MORVAST_STEAM_IMAGE_HOST "steamstatic.com" CACHE STRING "Steam static-content (image) domain")
set(MORVAST_VOICE_HOST "127.0.0.1" CACHE STRING "IP address of the voice host (port 17883)")
set(MORVAST_PILOT_CA "${CMAKE_CURRENT_LIST_DIR}/pilot_ca.pem" CACHE FILEPATH "PEM file of the one authority the voice link trusts")
