# Compiles one case and checks the outcome: with EXPECTED empty the source
# must compile; otherwise the compile must fail and its messages must name
# EXPECTED, and never UNEXPECTED when that is given. STANDARD is c++20
# unless a case asks for another.
if(NOT STANDARD)
    set(STANDARD c++20)
endif()
execute_process(
    COMMAND ${COMPILER} -std=${STANDARD} -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I${INCLUDE_DIR} ${DEFINES} ${SOURCE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE messages
    ERROR_VARIABLE messages)
if(EXPECTED STREQUAL "")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the source did not compile:\n${messages}")
    endif()
    return()
endif()
if(status EQUAL 0)
    message(FATAL_ERROR "the source compiled; expected a failure naming ${EXPECTED}")
endif()
if(NOT messages MATCHES "${EXPECTED}")
    message(FATAL_ERROR "the compile failed without naming ${EXPECTED}:\n${messages}")
endif()
if(UNEXPECTED AND messages MATCHES "${UNEXPECTED}")
    message(FATAL_ERROR "the compile went on to name ${UNEXPECTED}:\n${messages}")
endif()
