# Flags for code we own: warnings are errors here, never in third-party headers.
function(slumride_our_code target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers>
    # GCC 12 at -O3 reports overlapping memcpy inside std::string that cannot happen (its bug 105329).
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-restrict>)
  if(SLUMRIDE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # With Clang the same objects carry libFuzzer's coverage counters, so the fuzz targets built from
    # this build are guided by the code they reach. Clang 14 cannot emit the `function` check beside
    # coverage in coroutines ("Cannot represent a difference across sections"); GCC has no such check.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link -fno-sanitize=function)
    endif()
  endif()
endfunction()

# One test executable per folder of tests/, named after the folder.
function(slumride_test_dir dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_name slumride_tests_${dir})
  add_executable(${_name} ${_src})
  target_link_libraries(${_name} PRIVATE slumride::game slumride_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  slumride_our_code(${_name})
  gtest_discover_tests(${_name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${dir})
endfunction()
