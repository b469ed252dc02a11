# Builds the template clinic database once per test run; each test copies it.
get_filename_component(dir "${TEMPLATE}" DIRECTORY)
file(REMOVE "${TEMPLATE}")
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${CLINICDB}" create "${TEMPLATE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clinicdb create failed: ${rc}")
endif()
