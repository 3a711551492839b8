#pragma once

class DataHost;
class FileTransfers;
class OfficeState;
class ProjectContext;
class ProjectOpening;
class QWidget;
class RequestHub;
class StructureAccess;
class UserMessages;
class WorkArea;

// What the program offers a window, one narrow interface per concern, each in its own header of
// host/: a window keeps the bundle, hands it to its panes and dialogs, and includes the headers
// of the interfaces it calls. MainWindow is every one of them.
struct WindowHost
{
    template <class Program>
    WindowHost(Program *program)
        : window(program)
        , project(program)
        , structure(program)
        , messages(program)
        , office(program)
        , hub(program)
        , workArea(program)
        , files(program)
        , opening(program)
        , data(program)
    {
    }

    // The program's window: the parent of the windows and dialogs it hosts.
    QWidget *window;
    ProjectContext *project;
    StructureAccess *structure;
    UserMessages *messages;
    OfficeState *office;
    RequestHub *hub;
    WorkArea *workArea;
    FileTransfers *files;
    ProjectOpening *opening;
    // What the data layer asks of the program (importers, archives, the base optimizer).
    DataHost *data;
};
