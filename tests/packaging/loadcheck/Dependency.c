int load_check_dependency(void) { return 1; }
