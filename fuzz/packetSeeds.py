#!/usr/bin/env python3
"""Writes the seed inputs of packetFuzz: the messages and datagrams that pass between this program,
a project server and a middler, in the bytes they travel as (see network/packet32.h and
network/packet16.h), one stream or datagram per file.

    fuzz/packetSeeds.py [<output folder>]      # fuzz/packetSeeds when none is given

The requests and answers are those of the engine's golden corpus; the login, the login answer,
the keep-alive, the server's messages and the discovery exchange are written as the program and
the server write them. Streams hold one message, several merged, or end inside a message.
"""
import base64
import pathlib
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # seeds.py is read, nothing is left beside it
from seeds import unescape  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE.parent / 'tests' / 'core' / 'data' / 'germ'

RELAYED_TO_CLIENT = 105   # a middler's relay of a server's message: the code travels as sub-code
RELAYED_TO_SERVER = 106   # the program's message through a middler
KEEP_ALIVE = 107
KEEP_ALIVE_REQUEST = 109


def compressed(payload):
    """The toolkit's compressed form (level 9): the length big-endian, then the zlib stream; nothing
    but the length for no bytes."""
    if not payload:
        return bytes(4)
    return struct.pack('>I', len(payload)) + zlib.compress(payload, 9)


def byte_array(data):
    return struct.pack('>I', len(data)) + data


def message(code, payload=b'', sub_code=0, text=None):
    body = b'VXA' + struct.pack('>bb', code, sub_code)
    body += b'\xff\xff\xff\xff' if text is None else byte_array(text.encode())
    body += byte_array(compressed(payload))
    return struct.pack('>I', len(body)) + body


def datagram(code, payload=b''):
    body = b'VXA' + struct.pack('>b', code) + byte_array(compressed(payload))
    return struct.pack('>H', len(body)) + body


def corpus_pairs():
    """The first request and the first answer of every corpus file, by the file's name."""
    pairs = []
    for path in sorted(CORPUS.glob('*.txt')):
        request = answer = None
        for line in path.read_text(encoding='utf-8').splitlines():
            if line.startswith('> ') and request is None:
                code, _, payload = line[2:].partition(' ')
                request = (int(code), unescape(payload))
            elif line.startswith('< ') and answer is None:
                code, _, payload = line[2:].partition(' ')
                answer = (int(code), unescape(payload))
        if request and answer:
            pairs.append((path.stem, request, answer))
    return pairs


def login_answer():
    storage = b'<s><x n="server" t="1"/></s>'
    parts = [b'50', base64.b64encode(compressed(storage)), b'2,3,4,5,30,31',
             (CORPUS / 'structure.xml').read_bytes(), b'logo.png||,20240105093000||:map.png||,20231231235959',
             b'city||,Minsk||:role||,clerk', b'1']
    return b'|||'.join(parts)


def seeds():
    out = {}
    login = b'anna:secret:PC-ANN\\ann:1'
    out['login'] = message(2, login)
    out['loginThroughMiddler'] = message(RELAYED_TO_SERVER, login, sub_code=2)
    out['loginAnswer'] = message(2, login_answer())
    out['loginAnswerRelayed'] = message(RELAYED_TO_CLIENT, login_answer(), sub_code=2)
    for code in (-100, -101, -102):
        out[f'loginRefused{-code}'] = message(code)
    out['keepAlive'] = message(KEEP_ALIVE)
    out['keepAliveRequest'] = message(KEEP_ALIVE_REQUEST)
    out['keepAliveRequestRelayed'] = message(RELAYED_TO_CLIENT, sub_code=KEEP_ALIVE_REQUEST)
    out['disconnect'] = message(103)
    out['serverMessage'] = message(3, '2||;The server restarts at 18:00'.encode())
    out['serverDisconnects'] = message(3, '10||;Вас отключил администратор'.encode())
    out['changeNotice'] = message(23, '10||;Anna Smith||;ivan'.encode())
    out['messageWithText'] = message(3, b'2||;x', text='note')
    out['resourceFile'] = message(12, b'\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0')
    out['templateList'] = message(19, b'3||;card.ott:20240105093000||:list.ods:20240105093000:vip')
    out['template'] = message(20, b'card.ott:x|||20240105093000|||PK\x03\x04\x14\0\0\0\x08\0')
    out['recordLock'] = message(21, 'Anna edits this record'.encode())
    out['chatSend'] = message(35, b'ivan||;Hello')
    out['chatHistory'] = message(36, b'2015-03-03 09:05:00||:ivan||:Hello||;2015-03-03 09:06:10||:olga||:Hi')
    out['chatUsers'] = message(37, b'1||:ivan||;2||:olga')
    out['chatMessage'] = message(38, '2015-03-03 09:07:00||:olga||:До встречи'.encode())

    for name, (request_code, request), (answer_code, answer) in corpus_pairs():
        out[f'{name}Request'] = message(request_code, request)
        out[f'{name}RequestThroughMiddler'] = message(RELAYED_TO_SERVER, request, sub_code=request_code)
        out[f'{name}Answer'] = message(answer_code, answer)
        out[f'{name}AnswerRelayed'] = message(RELAYED_TO_CLIENT, answer, sub_code=answer_code)

    # What one read of a socket may hold: messages merged, and a message not yet whole.
    answer = out['04_readListAnswer']
    out['mergedLoginListKeepAlive'] = out['loginAnswer'] + answer + out['keepAliveRequest']
    out['mergedRelayed'] = out['loginAnswerRelayed'] + out['04_readListAnswerRelayed'] + out['keepAliveRequestRelayed']
    out['splitInsideTheLength'] = answer[:2]
    out['splitInsideTheHead'] = answer[:9]
    out['splitInsideThePayload'] = answer[:len(answer) // 2]
    out['wholeThenSplit'] = out['keepAliveRequest'] + answer[:len(answer) - 3]

    # The discovery exchange over UDP: the program's question and a middler's answers.
    out['datagramQuestion'] = datagram(102, b'<r>\n<S>Clients</S>\n</r>\n')
    out['datagramServerInfo'] = datagram(
        1, b'<r><V>4.5</V><LP>40123</LP><FP>40124</FP><L>fwAAAQ==</L><MP>40125</MP></r>')
    out['datagramServerInfoThroughMiddler'] = datagram(1, b'<r><V>4.5</V><LP>0</LP><FP>0</FP><L></L><MP>40125</MP></r>')
    out['datagramConnectionLimit'] = datagram(1, b'<r><LEX>1</LEX></r>')
    out['datagramOtherVersion'] = datagram(1, b'<r><V>4.4</V></r>')
    return out


def main():
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) == 2 else HERE / 'packetSeeds'
    target.mkdir(parents=True, exist_ok=True)
    written = seeds()
    for name, data in written.items():
        (target / name).write_bytes(data)
    print(f'{len(written)} seeds in {target}, the largest {max(len(d) for d in written.values())} bytes')


if __name__ == '__main__':
    main()
