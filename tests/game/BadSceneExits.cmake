# A scene file with a bad enum value: the game prints the error and exits non-zero, without SLUMRIDE_LOG.
# Runs the real executable on a copy of the asset folder (links to every folder but the scenes).
# -DGAME=<slumride> -DASSETS=<assets folder> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/assets/scenes)
file(GLOB _folders LIST_DIRECTORIES true ${ASSETS}/*)
foreach(_f IN LISTS _folders)
  get_filename_component(_name ${_f} NAME)
  if(IS_DIRECTORY ${_f} AND NOT _name STREQUAL "scenes")
    file(CREATE_LINK ${_f} ${WORK}/assets/${_name} SYMBOLIC)
  endif()
endforeach()
file(WRITE ${WORK}/assets/scenes/Bad.json [=[
{"roots": [{"name": "Canvas", "components": [{"type": "Canvas"}],
  "children": [{"name": "Label", "components": [{"type": "Text", "text": "hi", "alignment": "Centre"}]}]}]}
]=])
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SLUMRIDE_LOG SLUMRIDE_ASSETS=${WORK}/assets
          ${GAME} --headless --scene Bad --frames 30 --prefs ${WORK}/prefs.sqlite
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 60)
file(REMOVE_RECURSE ${WORK})
if(_rc EQUAL 0)
  message(FATAL_ERROR "the game exited 0 on a broken scene\nstdout: ${_out}\nstderr: ${_err}")
endif()
if(NOT _err MATCHES "scenes/Bad.json: Canvas/Label: Text.alignment")
  message(FATAL_ERROR "standard error does not name the file, object and field (exit ${_rc}):\n${_err}")
endif()
message(STATUS "exit ${_rc}: ${_err}")
