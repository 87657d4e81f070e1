// Typed host functions (declared here, defined in host_functions.cpp).
