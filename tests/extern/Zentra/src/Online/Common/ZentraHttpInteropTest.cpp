// The client against a server that is not ours: Python's http.server on a loopback port chosen by
// the system. Skipped when python3 is not installed.
#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class PythonHttpServer
{
public:
    explicit PythonHttpServer(const std::string& folder)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // http.server's own command line binds an HTTPServer, which looks up the host's full
            // name first; where no name server answers that takes seconds. A plain TCP server with
            // the same request handler serves the same bytes without the look-up.
            static const char kServe[] =
                "import functools, http.server, socketserver, sys\n"
                "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
                "with socketserver.TCPServer(('127.0.0.1', 0), handler) as server:\n"
                "    print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)\n"
                "    server.serve_forever()\n";
            execlp("python3", "python3", "-u", "-c", kServe, folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The server announces its port on its first line; wait for it at most 60 s (a loaded machine
        // can take several seconds to start the interpreter).
        std::string line;
        pollfd wait = {out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&wait, 1, 60000) > 0)
        {
            char c[256];
            ssize_t got = read(out[0], c, sizeof(c));
            if (got <= 0)
                break;
            line.append(c, static_cast<std::size_t>(got));
        }
        close(out[0]);
        std::size_t at = line.find(" port ");
        if (at != std::string::npos)
            m_port = std::atoi(line.c_str() + at + 6);
    }
    ~PythonHttpServer()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

TEST(ZentraHttpInterop, GetFromPythonHttpServer)
{
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    testsupport::TempPattern pattern{"zentra_http_"};
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string folder(pattern);
    PythonHttpServer server(folder);
    ASSERT_GT(server.Port(), 0);
    std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());

    // The request line carries the absolute url, which this server maps to the folder
    // "http:/<host:port>/" below its root.
    std::string dir = folder + "/http:";
    mkdir(dir.c_str(), 0700);
    dir += "/" + hostPort;
    mkdir(dir.c_str(), 0700);
    std::string body;
    for (int i = 0; i < 3000; ++i)
        body += "f|" + std::to_string(i) + "|";
    FILE* file = std::fopen((dir + "/reply.txt").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(body.data(), 1, body.size(), file);
    std::fclose(file);

    CAndroidSocket::Startup();
    ZentraHttp http(hostPort.c_str(), "1", nullptr);
    std::string url = "http://" + hostPort + "/reply.txt";
    ASSERT_EQ(1, http.sendByGet(url.c_str(), "b=abc"));
    // The server runs in its own process: poll until it has answered (bounded by the step count).
    for (long step = 0; step < 50000000 && http.IsInProgress(); ++step)
        http.UpdateRequest();
    EXPECT_FALSE(http.IsErrorOccurred());
    ASSERT_NE(nullptr, http.GetResponse());
    EXPECT_EQ(static_cast<int>(body.size()), http.GetResponseLen());
    EXPECT_EQ(body, std::string(http.GetResponse(), static_cast<std::size_t>(http.GetResponseLen())));
    CAndroidSocket::Clearup();
    EXPECT_EQ(0, std::system(("rm -rf '" + folder + "'").c_str()));
}

} // namespace
