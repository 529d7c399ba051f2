# Fills the page template: the version and the generated list of errors.
cmake_minimum_required(VERSION 3.25)
file(READ ${TEMPLATE} page)
file(READ ${ERRORS} errors)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@ERRORS@\n" "${errors}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
