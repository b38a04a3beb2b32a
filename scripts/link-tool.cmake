# Puts the transcoder into the Resources folder: a link to the system's tool where there is one.
if(TOOL AND EXISTS "${TOOL}")
    file(CREATE_LINK "${TOOL}" "${RES_DIR}/${TOOL_NAME}" SYMBOLIC)
else()
    message(WARNING "HandBrakeCLI was not found; the program will report it when a batch runs")
endif()
