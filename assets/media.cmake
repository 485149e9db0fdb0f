# The game's sounds and songs, each named here and nowhere else. A sound is made by its recipe in
# tools/gen-sounds as <name>.wav, a song from assets/music/<Name>.abc as <Name>.mid (and rendered as
# <Name>.ogg); the install takes them all, and the code and the tests read the names from media_names.h,
# which is made from these two lists.
set(KVZ_SOUNDS bomb delete fall gameover safe touch KavolenZ)
# In the order the game picks a song from: changing it changes which song a game plays.
set(KVZ_SONGS Country EEurope Hijinks Illusion Latin5 Mexico BigBand)

# media_names.h in the build tree, behind the INTERFACE target kvz_media_names.
function(kvz_quoted_names out)
  list(TRANSFORM ARGN PREPEND "\"")
  list(TRANSFORM ARGN APPEND "\"")
  list(JOIN ARGN ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()
kvz_quoted_names(KVZ_SOUNDS_QUOTED ${KVZ_SOUNDS})
kvz_quoted_names(KVZ_SONGS_QUOTED ${KVZ_SONGS})
list(LENGTH KVZ_SOUNDS KVZ_SOUNDS_COUNT)
list(LENGTH KVZ_SONGS KVZ_SONGS_COUNT)
configure_file("${CMAKE_CURRENT_LIST_DIR}/media_names.h.in" "${PROJECT_BINARY_DIR}/generated/media_names.h" @ONLY)
add_library(kvz_media_names INTERFACE)
target_include_directories(kvz_media_names INTERFACE "${PROJECT_BINARY_DIR}/generated")
