# The settings panel's PPD reader (no account files are read).
telv_panel_test_library(uictltelvr_fuzzlib /nonexistent/telv-fuzz-account)
telv_add_fuzzer(ppd_reader ppd_reader_fuzz.cpp uictltelvr_fuzzlib)
