// velmora-standin: the maker's REST server, stood in for on this machine.

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/FaultControl.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/ServiceCatalog.h"
#include "tools/standin-server/SessionService.h"

namespace {

constexpr int kDefaultPort = 8080;

// Holds what the arguments ask for before any server exists, so a wrong argument is reported
// without starting anything. An empty `apiKey` means that none was given, and `faults` keeps the
// order of the `--fault` options.
struct CommandLine {
    standin::Server::Options server;
    std::string dataDirectory = standin::DataSet::defaultDirectory().string();
    std::string apiKey;
    std::vector<standin::FaultControl::PathFault> faults;
};

// Takes the stream as a parameter because `--help` writes to standard output, while a wrong
// command line writes to standard error.
void printUsage(std::ostream& out) {
    out << "usage: velmora-standin [--port N] [--host ADDRESS] [--data DIR] [--workers N]\n"
           "                       [--api-key KEY] [--log-requests] [--fault JSON]...\n"
           "  --port N        port to listen on (default 8080; 0 picks a free one)\n"
           "  --host ADDRESS  address to listen on (default 127.0.0.1)\n"
           "  --data DIR      folder of the data set (default: the sample data in the source tree)\n"
           "  --workers N     worker threads (at least 16)\n"
           "  --api-key KEY   the only API key accepted (default: the data set's, else any 36-character "
           "key)\n"
           "  --log-requests  print a line for every request, and keep the newest 10,000 for GET\n"
           "                  /_standin/requests (DELETE there forgets them)\n"
           "  --fault JSON    misbehave from the start, e.g. '{\"path\": \"/krengine/rest/spot/*\", "
           "\"status\": 503}'\n"
           "                  (keys path, delay, status, body, drop, hold, times; body is\n"
           "                  \"malformed\", \"empty\", or the reply itself: a JSON dictionary or\n"
           "                  list, or text; hold keeps a request unanswered until the faults are\n"
           "                  cleared; the same JSON may be POSTed to /_standin/faults later, and\n"
           "                  DELETE there clears faults and lets held requests go on)\n";
}

std::optional<int> parseNumber(std::string_view text) {
    try {
        std::size_t used = 0;
        int number = std::stoi(std::string(text), &used);
        // `used` is how many characters stoi consumed, so "80x" (2 of 3) is refused rather than
        // read as 80. Text without leading digits, or a number too large for int, makes stoi throw
        // and also ends in nullopt.
        if (used == text.size() && number >= 0) {
            return number;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Nothing when the command line is wrong; the reason is already printed.
std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    // Set before the loop so that a `--port` option overrides it.
    line.server.port = kDefaultPort;
    // Only a run that logs its requests is asked for them later
    // (/_standin/requests); any other keeps no record that could grow.
    line.server.recordedRequestLimit = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        if (option == "--log-requests") {
            line.server.logRequests = true;
            line.server.recordedRequestLimit = standin::Server::kDefaultRecordedRequestLimit;
            continue;
        }
        if (option == "--help" || option == "-h") {
            printUsage(std::cout);
            // Leaves at once, so arguments after `--help` are not looked at.
            std::exit(EXIT_SUCCESS);
        }
        // The options without a value have been dealt with above; from here on an argument must
        // follow.
        if (i + 1 >= argc) {
            std::cerr << "velmora-standin: " << option << " needs a value\n";
            return std::nullopt;
        }
        // Advancing `i` here keeps the loop from reading the value as an option: with `--port 9000
        // --host`, the name is at 1, the value at 2, and the next pass starts at 3.
        std::string_view value = argv[++i];
        if (option == "--port" || option == "--workers") {
            auto number = parseNumber(value);
            // Only the port has an upper bound here, the largest 16-bit number; 0 passes for both
            // options.
            if (!number || (option == "--port" && *number > 65535)) {
                std::cerr << "velmora-standin: " << option << " takes a number, not \"" << value << "\"\n";
                return std::nullopt;
            }
            if (option == "--port") {
                line.server.port = *number;
            } else {
                // parseNumber has refused negative numbers, which this cast would turn into huge
                // ones.
                line.server.workers = static_cast<std::size_t>(*number);
            }
        } else if (option == "--host") {
            line.server.host = value;
        } else if (option == "--data") {
            line.dataDirectory = value;
        } else if (option == "--api-key") {
            line.apiKey = value;
        } else if (option == "--fault") {
            std::string problem;
            auto fault = standin::FaultControl::parse(value, problem);
            if (!fault) {
                std::cerr << "velmora-standin: --fault: " << problem << "\n";
                return std::nullopt;
            }
            line.faults.push_back(std::move(*fault));
        } else {
            std::cerr << "velmora-standin: unknown option " << option << "\n";
            return std::nullopt;
        }
    }
    return line;
}

// Blocks the stop signals in every thread that the server starts later, so
// that the main thread alone takes them with sigwait.
sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so this has to run before any
    // other thread starts.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

} // namespace

// Parses the arguments, sets up signals, fills the server with services, key and faults, and only
// then starts it, so the first request already meets the whole configuration. The main thread then
// sleeps until a stop signal.
int main(int argc, char** argv) {
    auto line = parseCommandLine(argc, argv);
    if (!line) {
        printUsage(std::cerr);
        return EXIT_FAILURE;
    }
    // A client that hangs up mid-reply must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals = blockStopSignals();

    standin::Server server(line->server);
    standin::ServiceCatalog::installAll(server, standin::DataSet(line->dataDirectory));
    // The lookup needs the services installed above.
    if (!line->apiKey.empty()) {
        if (auto session = server.service<standin::SessionService>()) {
            session->setAcceptedApiKey(line->apiKey);
        }
    }
    for (const auto& [path, fault] : line->faults) {
        server.injectFault(path, fault);
    }
    if (!server.start()) {
        return EXIT_FAILURE;
    }
    // Printed only once the start has succeeded, and flushed by endl, so a program reading the
    // output through a pipe gets the address right away.
    std::cout << server.baseAddress() << std::endl;

    int received = 0;
    // A stop signal that came during the setup is still pending, as it is blocked, and ends this
    // wait immediately. Which of the two arrived makes no difference.
    sigwait(&stopSignals, &received);
    // Runs as ordinary code on the main thread, not inside a signal handler, where few calls are
    // allowed.
    server.stop();
    return EXIT_SUCCESS;
}
