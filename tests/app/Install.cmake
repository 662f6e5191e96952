# The installed player: the command line without a display, and the tree
# that `cmake --install` puts in place.
add_test(NAME CommandLine.AnswersWithoutADisplay
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/command-line.sh $<TARGET_FILE:spindl>)
add_test(NAME Install.PutsEveryFileInPlaceAndTheEntriesValidate
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(CommandLine.AnswersWithoutADisplay Install.PutsEveryFileInPlaceAndTheEntriesValidate
                     PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
