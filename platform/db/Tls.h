#pragma once

#include <QString>

namespace vdb {

// The certificate authority's file against which every connection over TCP
// verifies its server: $VANTORO_DB_CA, else the program's own default. Such
// a connection is always encrypted and refuses a server whose certificate
// does not verify; only the local socket ("localhost") goes without.
QString certificateAuthorityFile();
void setDefaultCertificateAuthorityFile(const QString& path);

} // namespace vdb
