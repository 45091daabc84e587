// One QCoreApplication for the whole test program: sockets and processes
// need the main thread's event dispatcher.
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class AmbienteQt : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char nome[] = "labels_tests";
            static char *argv[] = {nome, nullptr};
            m_app = new QCoreApplication(argc, argv);
        }
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QCoreApplication *m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment *const ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

} // namespace
