# Read by ctest after the test programs' discovered test lists. The A/V sync
# test judges how closely pictures follow the sound for 30 s; next to the
# window tests (software OpenGL on both cores) it would measure the machine.
set_tests_properties("PlaybackTest.AudioAndVideoStayInStepOverThirtySeconds"
                     PROPERTIES RUN_SERIAL TRUE)
# The lifetime soak compares resident memory before and after 200 player
# lifetimes; with the window tests beside it, how its threads overlap (and so
# how much the allocator keeps) follows the machine's load.
set_tests_properties("PlaybackTest.HundredLifetimesLeaveNothingBehind"
                     PROPERTIES RUN_SERIAL TRUE)
