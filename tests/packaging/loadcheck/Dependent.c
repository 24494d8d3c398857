int load_check_dependency(void);
int load_check_dependent(void) { return load_check_dependency() + 1; }
