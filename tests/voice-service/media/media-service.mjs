// The media side of the voice service for tests: LiveKit-protocol signalling on "/rtc/v1" (one peer
// connection) and "/rtc" (two), the validate paths, and controls for tests.
//
// The service mounts it: handleRequest for plain HTTP requests and handleUpgrade for WebSocket upgrades;
// each returns false for a path that is not the media side's. Tokens come from the registry handed in
// (token → { room, identity, name, metadata }) and are never logged or recorded.
import {
  DisconnectReason,
  JoinResponse,
  LeaveRequest,
  LeaveRequest_Action,
  ReconnectResponse,
  ServerInfo,
  SignalResponse,
} from '@livekit/protocol';
import { WebSocketServer } from 'ws';
import { decodeJoinRequest } from './join-request.mjs';
import { Participant } from './participant.mjs';
import { Room, RESUME_WINDOW_MS } from './room.mjs';

const SERVER_VERSION = '1.9.0';
const SERVER_PROTOCOL = 16;
const MAX_SIGNAL_MESSAGE_BYTES = 1 << 20;

const SIGNAL_PATHS = { '/rtc/v1': 'single', '/rtc': 'dual' };
const VALIDATE_PATHS = { '/rtc/v1/validate': 'single', '/rtc/validate': 'dual' };

const REPLY_HEADERS = { 'Access-Control-Allow-Origin': '*', Connection: 'close', 'Content-Type': 'text/plain' };

const STATUS_TEXT = { 400: 'Bad Request', 401: 'Unauthorized', 404: 'Not Found' };

function serverInfo() {
  return new ServerInfo({ version: SERVER_VERSION, protocol: SERVER_PROTOCOL });
}

function refuseUpgrade(socket, status, text) {
  socket.end(
    `HTTP/1.1 ${status} ${STATUS_TEXT[status]}\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n` +
      `Content-Type: text/plain\r\nContent-Length: ${Buffer.byteLength(text)}\r\n\r\n${text}`,
  );
}

/**
 * tokens: { resolve(token) → grant | undefined }. log: (text) → void. resumeWindowMs: how long a
 * participant whose signalling dropped waits for a resume.
 */
export function createMediaService({ tokens, log = () => {}, resumeWindowMs = RESUME_WINDOW_MS }) {
  const rooms = new Map();
  const received = [];
  let v1Enabled = true;
  const sockets = new WebSocketServer({ noServer: true, maxPayload: MAX_SIGNAL_MESSAGE_BYTES });

  function record(method, path, outcome, identity = null) {
    received.push({ at: Date.now(), method, path, outcome, identity });
  }

  function roomNamed(name) {
    let room = rooms.get(name);
    if (!room) {
      room = new Room({ name, log, resumeWindowMs, onEmpty: (empty) => rooms.get(name) === empty && rooms.delete(name) });
      rooms.set(name, room);
    }
    return room;
  }

  /** Status and text of the validate path, and of a refused upgrade. */
  function admission(mode, url) {
    if (mode === 'single' && !v1Enabled) return { status: 404, text: '404 page not found' };
    const grant = tokens.resolve(url.searchParams.get('access_token'));
    if (!grant) return { status: 401, text: 'invalid token' };
    return { status: 200, text: 'success', grant };
  }

  function handleRequest(req, res) {
    const url = new URL(req.url, 'http://service');
    const mode = VALIDATE_PATHS[url.pathname];
    if (!mode) return false;
    if (req.method !== 'GET') {
      record(req.method, url.pathname, 404);
      res.writeHead(404, REPLY_HEADERS).end('not found');
      return true;
    }
    const { status, text, grant } = admission(mode, url);
    record(req.method, url.pathname, status, grant?.identity);
    res.writeHead(status, REPLY_HEADERS).end(text);
    return true;
  }

  function handleUpgrade(req, socket, head) {
    const url = new URL(req.url, 'http://service');
    const mode = SIGNAL_PATHS[url.pathname];
    if (!mode) return false;
    const { status, text, grant } = admission(mode, url);
    if (status !== 200) {
      record(req.method, url.pathname, status);
      refuseUpgrade(socket, status, text);
      return true;
    }
    let join;
    try {
      join = readJoin(mode, url);
    } catch (error) {
      record(req.method, url.pathname, 400, grant.identity);
      refuseUpgrade(socket, 400, error.message);
      return true;
    }
    sockets.handleUpgrade(req, socket, head, (ws) => {
      record(req.method, url.pathname, join.resumeSid ? 'resumed' : 'joined', grant.identity);
      if (join.resumeSid) resume(ws, grant, join);
      else admit(ws, grant, mode, join);
    });
    return true;
  }

  function readJoin(mode, url) {
    if (mode === 'dual') {
      const resumeSid = url.searchParams.get('reconnect') === '1' ? url.searchParams.get('sid') || null : null;
      return { resumeSid, offer: null };
    }
    const wrapped = url.searchParams.get('join_request');
    if (!wrapped) throw new Error('join_request missing');
    const request = decodeJoinRequest(wrapped);
    return { resumeSid: request.reconnect ? request.participantSid || null : null, offer: request.publisherOffer ?? null };
  }

  function admit(ws, grant, mode, join) {
    const room = roomNamed(grant.room);
    const participant = new Participant({
      room,
      identity: grant.identity,
      name: grant.name,
      metadata: grant.metadata,
      mode,
      log,
    });
    participant.attach(ws);
    participant.send(
      'join',
      new JoinResponse({
        room: room.info(),
        participant: participant.info(),
        otherParticipants: room.others(participant).filter((p) => p.identity !== grant.identity).map((p) => p.info()),
        serverVersion: SERVER_VERSION,
        serverInfo: serverInfo(),
        subscriberPrimary: false,
        pingTimeout: 15,
        pingInterval: 5,
      }),
    );
    // The offer that came with the join is answered before any forwarded track asks for a new section.
    if (join.offer) participant.enqueue(() => participant.answerOffer(join.offer));
    room.add(participant);
    log(`${grant.identity} joined room ${grant.room} over ${mode === 'single' ? '/rtc/v1' : '/rtc'}`);
  }

  function resume(ws, grant, join) {
    const participant = rooms.get(grant.room)?.findBySid(join.resumeSid);
    if (!participant || participant.identity !== grant.identity) {
      // Nothing to resume: the client starts over with a full join.
      log(`${grant.identity} asked to resume an unknown session`);
      const leave = new LeaveRequest({
        canReconnect: true,
        reason: DisconnectReason.STATE_MISMATCH,
        action: LeaveRequest_Action.RECONNECT,
      });
      ws.send(new SignalResponse({ message: { case: 'leave', value: leave } }).toBinary());
      ws.close();
      return;
    }
    participant.room.resumed(participant);
    participant.resume(ws, { case: 'reconnect', value: new ReconnectResponse({ serverInfo: serverInfo() }) });
    log(`${grant.identity} resumed in room ${grant.room}`);
    participant.restartSubscriber();
  }

  const controls = {
    /**
     * Closes the signalling sockets of an identity (in one room, or in all) without a leave, as a lost
     * link would. Returns how many were closed.
     */
    dropSocket(identity, roomName) {
      let dropped = 0;
      for (const room of rooms.values()) {
        if (roomName !== undefined && room.name !== roomName) continue;
        for (const participant of room.findByIdentity(identity)) {
          if (participant.dropSignalling()) dropped += 1;
        }
      }
      return dropped;
    },
    /** Ends a room: its participants are told it was deleted. Returns how many were in it. */
    closeRoom(name) {
      const room = rooms.get(name);
      if (!room) return 0;
      rooms.delete(name);
      return room.close();
    },
    setV1Enabled(enabled) {
      v1Enabled = Boolean(enabled);
    },
    /** Media requests received, oldest first: { at, method, path, outcome, identity }. */
    requests() {
      return received.map((r) => ({ ...r }));
    },
    rooms() {
      return [...rooms.values()].map((room) => ({
        name: room.name,
        participants: [...room.participants.values()].map((p) => p.snapshot()),
      }));
    },
  };

  function close() {
    for (const room of [...rooms.values()]) room.close(DisconnectReason.SERVER_SHUTDOWN);
    rooms.clear();
    sockets.close();
  }

  return { handleRequest, handleUpgrade, controls, close };
}
