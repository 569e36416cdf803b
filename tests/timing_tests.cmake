# Read by ctest after the test programs' discovered test lists. The A/V sync
# test judges how closely pictures follow the sound for 30 s; next to the
# window tests (software OpenGL on both cores) it would measure the machine.
set_tests_properties("PlaybackTest.AudioAndVideoStayInStepOverThirtySeconds"
                     PROPERTIES RUN_SERIAL TRUE)
