"""A contactless MIFARE Classic 1K card on vpcd's virtual reader, answering the
storage-card commands a PC/SC reader takes for the card on it: get UID
(FF CA), load key (FF 82), authenticate (FF 86) and read binary (FF B0).

The card lies on the reader while this program runs: it connects to vpcd's
port and answers until it is stopped (SIGTERM), which takes it off again.

  virtual-card.py --port PORT --uid HEX [--atr HEX] [--block N=HEX ...]
                  [--key SECTOR=A:HEX|B:HEX ...] [--vanish-at-block N] [--garbage]

Blocks not given hold zeroes; every sector's keys are FFFFFFFFFFFF unless
given. --vanish-at-block takes the card away when block N is read;
--garbage answers every read with a status word alone. FF 00 commands (the
reader's own, such as its buzzer) are answered 90 00.
"""
import argparse
import signal
import socket
import struct
import sys
import time

# vpcd's control messages (one byte): power off, power on, reset, ATR.
CTRL_OFF, CTRL_ON, CTRL_RESET, CTRL_ATR = 0, 1, 2, 4
DONE = b"\x90\x00"
VERIFICATION_FAILED = b"\x63\x00"
SECURITY_NOT_SATISFIED = b"\x69\x82"
WRONG_PARAMETERS = b"\x6a\x86"
NOT_SUPPORTED = b"\x6d\x00"


def storage_card_atr(card_name):
    """The ATR a PC/SC reader gives a contactless storage card: the
    historical bytes name the provider (A0 00 00 03 06), the standard
    (03: ISO 14443 A part 3) and the card (00 01: MIFARE Classic 1K)."""
    body = bytes([0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00, 0x03, 0x06, 0x03]) + card_name + bytes(4)
    check = 0
    for byte in body:
        check ^= byte
    return b"\x3b" + body + bytes([check])


class Card:
    def __init__(self, uid, blocks, keys, vanish_at, garbage):
        self.uid = uid
        self.blocks = blocks
        self.keys = keys
        self.vanish_at = vanish_at
        self.garbage = garbage
        self.loaded_key = None
        self.authenticated_sector = None

    def answer(self, apdu):
        if len(apdu) < 4 or apdu[0] != 0xFF:
            return NOT_SUPPORTED
        ins = apdu[1]
        if ins == 0xCA:
            return self.uid + DONE
        if ins == 0x82 and len(apdu) == 11:
            self.loaded_key = bytes(apdu[5:11])
            return DONE
        if ins == 0x86 and len(apdu) == 10:
            return self.authenticate(apdu[7], apdu[8])
        if ins == 0xB0:
            return self.read(apdu[3])
        if ins == 0x00:
            # the reader's own commands (its buzzer, its lights) go to the reader
            return DONE
        return NOT_SUPPORTED

    def authenticate(self, block, key_type):
        sector = block // 4
        self.authenticated_sector = None
        if self.loaded_key is None or key_type not in (0x60, 0x61):
            return VERIFICATION_FAILED
        key_a, key_b = self.keys.get(sector, (b"\xff" * 6, b"\xff" * 6))
        if self.loaded_key != (key_a if key_type == 0x60 else key_b):
            return VERIFICATION_FAILED
        self.authenticated_sector = sector
        return DONE

    def read(self, block):
        if block == self.vanish_at:
            raise ConnectionAbortedError("taken off the reader")
        if self.garbage:
            return DONE
        if block >= 64:
            return WRONG_PARAMETERS
        if self.authenticated_sector != block // 4:
            return SECURITY_NOT_SATISFIED
        return self.blocks.get(block, bytes(16)) + DONE


def connect(port, seconds=30):
    """vpcd listens once pcscd has loaded it; the card waits for that."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def receive(sock, size):
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            raise ConnectionResetError("vpcd closed the connection")
        data += chunk
    return data


def serve(sock, card, atr):
    while True:
        (length,) = struct.unpack("!H", receive(sock, 2))
        message = receive(sock, length) if length else b""
        if length == 1:
            if message[0] == CTRL_ATR:
                sock.sendall(struct.pack("!H", len(atr)) + atr)
            continue
        reply = card.answer(message)
        sock.sendall(struct.pack("!H", len(reply)) + reply)


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--uid", required=True)
    parser.add_argument("--atr")
    parser.add_argument("--block", action="append", default=[])
    parser.add_argument("--key", action="append", default=[])
    parser.add_argument("--vanish-at-block", type=int)
    parser.add_argument("--garbage", action="store_true")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    blocks = {}
    for item in arguments.block:
        number, data = item.split("=", 1)
        blocks[int(number)] = bytes.fromhex(data).ljust(16, b"\x00")[:16]
    keys = {}
    for item in arguments.key:
        sector, key = item.split("=", 1)
        kind, digits = key.split(":", 1)
        key_a, key_b = keys.get(int(sector), (b"\xff" * 6, b"\xff" * 6))
        if kind == "A":
            key_a = bytes.fromhex(digits)
        else:
            key_b = bytes.fromhex(digits)
        keys[int(sector)] = (key_a, key_b)
    atr = bytes.fromhex(arguments.atr) if arguments.atr else storage_card_atr(b"\x00\x01")
    card = Card(bytes.fromhex(arguments.uid), blocks, keys, arguments.vanish_at_block, arguments.garbage)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    sock = connect(arguments.port)
    try:
        serve(sock, card, atr)
    except (ConnectionError, OSError):
        pass
    finally:
        sock.close()


if __name__ == "__main__":
    main()
