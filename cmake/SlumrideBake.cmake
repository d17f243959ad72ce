# The build bakes what the game loads: every art definition file under assets/art/ becomes an atlas
# (PNG pages + index) under ${SLUMRIDE_BAKED_DIR}/art. A file is baked again only when it or a file
# whose sprites it draws changes (the baker writes the list into a depfile), or when the drawing code
# does. New definition files are picked up by the glob.
file(GLOB _bake_src CONFIGURE_DEPENDS ${SLUMRIDE_ROOT}/tools/bake/*.cpp)
add_executable(slumride-bake ${_bake_src})
target_link_libraries(slumride-bake PRIVATE slumride::platform)
slumride_our_code(slumride-bake)

# What a change of the drawing code means for the pictures; not the whole engine, so an unrelated
# engine change does not bake everything again.
file(GLOB _art_code CONFIGURE_DEPENDS ${SLUMRIDE_ROOT}/src/platform/art/*.cpp ${SLUMRIDE_ROOT}/src/platform/art/*.h
     ${SLUMRIDE_ROOT}/tools/bake/*.cpp)
file(GLOB _art_defs CONFIGURE_DEPENDS ${SLUMRIDE_ROOT}/assets/art/*.json)
set(_art_out ${SLUMRIDE_BAKED_DIR}/art)
# A sanitizer build runs the baker with the tests' leak suppressions (fontconfig keeps its caches).
set(_bake_env)
if(SLUMRIDE_SANITIZE)
  set(_bake_env ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${SLUMRIDE_ROOT}/cmake/lsan.supp:print_suppressions=0)
endif()
set(_atlases)
set(_atlas_list "")
foreach(_def ${_art_defs})
  get_filename_component(_stem ${_def} NAME_WE)
  if(_stem STREQUAL "palette")
    continue()
  endif()
  set(_index ${_art_out}/${_stem}.atlas.json)
  add_custom_command(OUTPUT ${_index}
    COMMAND ${_bake_env} $<TARGET_FILE:slumride-bake> art --assets ${SLUMRIDE_ROOT}/assets --out ${_art_out}
            --depfile ${_art_out}/${_stem}.d ${_stem}
    DEPENDS ${_def} ${_art_code}
    DEPFILE ${_art_out}/${_stem}.d
    COMMENT "Baking the art of ${_stem}.json"
    VERBATIM)
  list(APPEND _atlases ${_index})
  string(APPEND _atlas_list "${_stem}\n")
endforeach()
file(CONFIGURE OUTPUT ${_art_out}/atlases.txt CONTENT "${_atlas_list}")
add_custom_target(slumride_baked_art ALL DEPENDS ${_atlases})
add_dependencies(slumride_baked_art slumride-bake)

# Every sound definition file under assets/sound/ (the instrument presets excepted) becomes Ogg Vorbis
# files, one per sound it defines, and an index, under ${SLUMRIDE_BAKED_DIR}/sound.
file(GLOB _sound_code CONFIGURE_DEPENDS ${SLUMRIDE_ROOT}/src/platform/audio/Sound*.cpp ${SLUMRIDE_ROOT}/src/platform/audio/Vorbis.cpp)
file(GLOB _sound_defs CONFIGURE_DEPENDS ${SLUMRIDE_ROOT}/assets/sound/*.json)
set(_sound_out ${SLUMRIDE_BAKED_DIR}/sound)
set(_sound_indexes)
set(_sound_list "")
foreach(_def ${_sound_defs})
  get_filename_component(_stem ${_def} NAME_WE)
  if(_stem STREQUAL "instruments")
    continue()
  endif()
  set(_index ${_sound_out}/${_stem}.sounds.json)
  add_custom_command(OUTPUT ${_index}
    COMMAND $<TARGET_FILE:slumride-bake> sound --assets ${SLUMRIDE_ROOT}/assets --out ${_sound_out}
            --depfile ${_sound_out}/${_stem}.d ${_stem}
    DEPENDS ${_def} ${SLUMRIDE_ROOT}/assets/sound/instruments.json ${_sound_code}
    DEPFILE ${_sound_out}/${_stem}.d
    COMMENT "Baking the sound of ${_stem}.json"
    VERBATIM)
  list(APPEND _sound_indexes ${_index})
  string(APPEND _sound_list "${_stem}\n")
endforeach()
file(CONFIGURE OUTPUT ${_sound_out}/sounds.txt CONTENT "${_sound_list}")
add_custom_target(slumride_baked_sound ALL DEPENDS ${_sound_indexes})
add_dependencies(slumride_baked_sound slumride-bake)

add_custom_target(slumride_baked ALL)
add_dependencies(slumride_baked slumride_baked_art slumride_baked_sound)
