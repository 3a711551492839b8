// The Constructor's resources page of the open project: its constants and images.
#include "MainWindow.h"

#include "sdi/sdiResources.h"
#include "structure/StructureOwner.h"

#include <QVBoxLayout>

void MainWindow::openResources()
{
    uncheckToolButtons();
    hideWorkArea();
    if (!m_resources) {
        m_resources = new sdiResources(this, m_structure->getConstants());
        // Every change of a constant is saved before the page goes on.
        connect(m_resources, &sdiResources::ConstChanged, this, [this] { m_structure->saveStructure(); },
                Qt::DirectConnection);
        m_mainLayout->addWidget(m_resources, 1);
    }
    m_resources->LoadData();
    m_resources->show();
}

void MainWindow::clearResources()
{
    if (m_resources)
        m_resources->Clear();
}
