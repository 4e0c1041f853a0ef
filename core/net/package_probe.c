/* Never shipped: a module linked with the libraries that curl_api_posix.cpp
 * opens by name, so that the package's dependencies on them come out of
 * dpkg-shlibdeps like those of every linked library (cmake/ModuleDepends). */
int zf_net_package_probe;
