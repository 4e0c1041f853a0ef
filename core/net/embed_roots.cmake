# Turns a PEM bundle of root certificates into a C++ source file, so that the
# program trusts the set it was built with rather than whatever the system
# store holds at run time. Run as: cmake -DINPUT=... -DOUTPUT=... -P embed_roots.cmake
file(READ "${INPUT}" pem)
string(FIND "${pem}" ")zfpem\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the certificate bundle contains the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the root certificate bundle at build time.\n"
  "#include <cstddef>\n"
  "namespace zf::net::detail {\n"
  "extern const char kRootCertificates[];\n"
  "extern const std::size_t kRootCertificatesSize;\n"
  "const char kRootCertificates[] = R\"zfpem(${pem})zfpem\";\n"
  "const std::size_t kRootCertificatesSize = sizeof(kRootCertificates) - 1;\n"
  "}  // namespace zf::net::detail\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
