# The Python package korvalumetrika: its extension korvalumetrika._core (python/src) links the same
# libraries as the command line and compiles against the count use-case's view of the source tree
# (count/ and below, never cli/), so that it counts through the same code. The package is assembled under build/python/, where the
# tests import it, and `cmake --install` puts it into the interpreter's site-packages.
set(PYBIND11_FINDPYTHON ON)
if(NOT DEFINED Python_EXECUTABLE)
  # Debian's interpreter, which has numpy and the rest of the packages the tests use.
  set(Python_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python COMPONENTS Interpreter Development.Module REQUIRED)
find_package(pybind11 CONFIG REQUIRED)

set(KORVA_PYTHON_PACKAGE ${CMAKE_BINARY_DIR}/python/korvalumetrika)
file(GLOB KORVA_PYTHON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/python/src/*.cpp)
pybind11_add_module(korva_python_core MODULE NO_EXTRAS ${KORVA_PYTHON_SOURCES})
set_target_properties(korva_python_core PROPERTIES OUTPUT_NAME _core LIBRARY_OUTPUT_DIRECTORY ${KORVA_PYTHON_PACKAGE})
target_include_directories(korva_python_core PRIVATE ${KORVA_LAYER_VIEWS}/count)
target_link_libraries(korva_python_core PRIVATE korva_count korva_image korva_measure korva_core korva_platform)

# The package's Python files beside the extension.
file(GLOB KORVA_PYTHON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/python/korvalumetrika/*)
set(copied "")
foreach(file ${KORVA_PYTHON_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${KORVA_PYTHON_PACKAGE}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${KORVA_PYTHON_PACKAGE}/${name}
                     DEPENDS ${file})
  list(APPEND copied ${KORVA_PYTHON_PACKAGE}/${name})
endforeach()
# The reader module (CFITSIO) that the extension opens beside itself, and the decoder and its
# libvips module, which its readers run from there.
foreach(target korvalumetrika-fits.so korva-decode korva-decode-vips.so)
  string(REPLACE ".so" "" name ${target})
  add_custom_command(OUTPUT ${KORVA_PYTHON_PACKAGE}/${target}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${KORVA_PYTHON_PACKAGE}/${target}
                     DEPENDS ${name})
  list(APPEND copied ${KORVA_PYTHON_PACKAGE}/${target})
endforeach()
add_custom_target(korva_python ALL DEPENDS korva_python_core ${copied})

# The site-packages folder under the install prefix: the interpreter's own where it lies under the
# prefix (Debian's /usr/local/lib/python3.X/dist-packages), else the standard layout
# lib/python3.X/site-packages (a --user or scratch prefix).
execute_process(
  COMMAND ${Python_EXECUTABLE} -c
          "import sys, sysconfig; p = sysconfig.get_path('platlib'); r = sys.argv[1].rstrip('/') + '/'; print(p[len(r):] if p.startswith(r) else sysconfig.get_path('platlib', 'posix_prefix', vars={'platbase': '.'})[2:])"
          ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE KORVA_PYTHON_SITE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KORVA_PYTHON_INSTALL_DIR ${KORVA_PYTHON_SITE} CACHE STRING
    "Where cmake --install puts the korvalumetrika package, under the install prefix")
install(TARGETS korva_python_core korvalumetrika-fits korva-decode-vips
        LIBRARY DESTINATION ${KORVA_PYTHON_INSTALL_DIR}/korvalumetrika COMPONENT python)
install(TARGETS korva-decode RUNTIME DESTINATION ${KORVA_PYTHON_INSTALL_DIR}/korvalumetrika COMPONENT python)
install(FILES ${KORVA_PYTHON_FILES} DESTINATION ${KORVA_PYTHON_INSTALL_DIR}/korvalumetrika COMPONENT python)

# The package's tests with pytest, against the command line's own results; the cluster test in a
# run of its own, as it starts worker processes.
set(KORVA_PYTEST ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider)
set(KORVA_PYTHON_TEST_ENVIRONMENT "PYTHONPATH=${CMAKE_BINARY_DIR}/python" "KORVA_BINARY=$<TARGET_FILE:korvalumetrika>")
add_test(NAME python_module
         COMMAND ${KORVA_PYTEST} --ignore=${CMAKE_SOURCE_DIR}/tests/python/test_dask_cluster.py ${CMAKE_SOURCE_DIR}/tests/python)
add_test(NAME python_dask_cluster COMMAND ${KORVA_PYTEST} ${CMAKE_SOURCE_DIR}/tests/python/test_dask_cluster.py)
set_tests_properties(python_module python_dask_cluster PROPERTIES TIMEOUT 600 ENVIRONMENT "${KORVA_PYTHON_TEST_ENVIRONMENT}")
