#pragma once

namespace standin {

class DataSet;
class Server;

// Every service the stand-in offers. A new service is one class in its own
// file plus one line here.
class ServiceCatalog {
public:
    static void installAll(Server& server, const DataSet& data);
};

} // namespace standin
