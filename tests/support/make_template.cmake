# Builds the template clinic database once per test run; each test copies it. The new template
# is made under a name of its own and then renamed over the old one, so another run in the same
# build folder never finds it missing or half written while it copies (a rename is atomic, and a
# copy already reading the old file goes on reading it).
get_filename_component(dir "${TEMPLATE}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
string(TIMESTAMP now "%s%f")
string(RANDOM LENGTH 8 ALPHABET 0123456789abcdef token)
set(fresh "${TEMPLATE}.${now}${token}.new")
execute_process(COMMAND "${CLINICDB}" create "${fresh}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${fresh}")
  message(FATAL_ERROR "clinicdb create failed: ${rc}")
endif()
# Without forced writes: the tests' databases are scratch files, and waiting for the disk at
# every commit (the engine's default) made the database tests mostly wait. Every copy keeps the
# setting; the program's own databases keep the default.
if(GFIX)
  execute_process(COMMAND "${GFIX}" -write async "${fresh}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${fresh}")
    message(FATAL_ERROR "gfix -write async failed: ${rc}")
  endif()
endif()
file(RENAME "${fresh}" "${TEMPLATE}")
