#pragma once

#include <QtGlobal>

// Every wait and fixed number of the remote connection, the file connection and the cloud
// storage in one table. The program uses the defaults; a test shortens the waits (and moves the
// middlers' port off the one that other programs on the machine may hold) before it connects.
struct netDefaults
{
    // The middlers' UDP port, destination of every discovery question.
    quint16 middlerPort = 54371;
    // The wait for a middler's answer to the discovery question.
    int middlerAnswer = 10000;
    // The wait for a TCP connection to one LAN address of the server, and to the middler.
    int lanConnect = 3000;
    int middlerConnect = 10000;
    // The wait for the login answer to begin, over the LAN and through the middler.
    int loginAnswerLan = 3000;
    int loginAnswerMiddler = 10000;
    // The wait for the answer of a request sent with the wait flag to begin.
    int requestAnswerLan = 3000;
    int requestAnswerMiddler = 5000;
    // How long an awaited answer (the login's too) may stay silent once its first wait has passed
    // before the connection counts as gone; also the longest time the kernel may leave sent bytes
    // (the keep-alives among them) unacknowledged before it ends the connection.
    int answerGiveUp = 60000;
    // The least pace of an answer under way, in bytes a second: from its first bytes on, an
    // answer must have brought that much for every second it took beyond the give-up time, so
    // one that trickles in is given up and one that comes at a working pace is not, however long.
    int answerLeastRate = 16 * 1024;
    // The keep-alive period, from the moment the login is sent.
    int keepAlive = 45000;
    // The file connection: connecting, and the silence of a command under way: no byte sent or
    // received for that long ends it.
    int fileConnect = 3000;
    int fileAnswer = 20000;
    // The cloud storage: the existence check of one file (and a thumbnail), its download, and
    // the upload of one file.
    int cloudCheck = 25000;
    int cloudDownload = 100000;
    int cloudUpload = 25000;

    // The table in force for the whole process.
    static netDefaults &current();
};
