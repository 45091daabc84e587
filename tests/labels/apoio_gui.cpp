// One QApplication for the renderer's tests: text needs fonts (a
// QGuiApplication) and the window's tests need widgets.
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class AmbienteGui : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char nome[] = "labels_renderizador_tests";
            static char *argv[] = {nome, nullptr};
            m_app = new QApplication(argc, argv);
        }
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication *m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment *const ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteGui);

} // namespace
