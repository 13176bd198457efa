-- Ardour's headless session tool (ardour7-lua) side of the Ardour host test; run by
-- ardour_host_test.sh, which checks the "RESULT key value" lines printed here.
--
--   create DIR NAME RATE FRAMES  session "NAME" in DIR: track "Main" with the plug-in, track
--                                "Side" feeding only its side-chain pins 3-4, and each track
--                                given the whole of its two mono files main-1.wav ...
--                                side-2.wav (the caller puts them into the session's audio
--                                folder, interchange/<DIR's own name>/audiofiles); the
--                                plug-in's editor is marked to open with the session
--   set DIR NAME I=V ...         load, set parameter I to normalised value V, save, close
--   show DIR NAME                load and print what Ardour reports of the plug-in
--
-- Parameter values are normalised (0..1), as Ardour hands them to the plug-in.

local phase, dir, name = arg[1], arg[2], arg[3]

local function fail(msg)
  error(msg, 0)  -- the tool reports it and exits with status 1
end

local function start_engine()
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  if backend:isnil() then fail("no dummy audio backend") end
  backend:set_device_name("Silence")
  -- Listing plug-ins before the engine runs crashes the tool.
  if AudioEngine:start(false) ~= 0 then fail("audio engine did not start") end
end

-- Drop every Lua handle to session objects before closing, or the tool may hang at exit.
local function close()
  collectgarbage()
  collectgarbage()
  close_session()
end

local function the_plugin(s)
  local route = s:route_by_name("Main")
  if route:isnil() then fail("no track Main") end
  local proc = route:nth_plugin(0)
  if proc:isnil() then fail("no plug-in on Main") end
  return route, proc
end

local function file_text(path)
  local f = io.open(path, "rb")
  if not f then fail("cannot read " .. path) end
  local t = f:read("a")
  f:close()
  return t
end

local function write_text(path, t)
  local f = io.open(path, "wb")
  if not f then fail("cannot write " .. path) end
  f:write(t)
  f:close()
end

-- Lua cannot import audio without the editor, so the session file gets the sources and
-- regions the way Ardour stores files in its own audio folder: one mono source per
-- channel, a whole-file region over both, and a copy of it in the track's playlist.
-- Times are superclock counts ("a" prefix, 282240000 per second); a region's length
-- carries its position after an "@".
local function add_audio(path, rate, frames)
  local xml = file_text(path)
  local counter = tonumber(xml:match('id%-counter="(%d+)"'))
  if not counter then fail("no id-counter in " .. path) end
  local function next_id()
    counter = counter + 1
    return tostring(counter)
  end
  local len = "a" .. string.format("%d", frames * (282240000 // rate))
  local sources, regions = {}, {}
  local function audio_region(rname, whole, s1, s2)
    return string.format(
      '<Region name="%s" length="%s@a0" start="a0" sync-position="a0" '
        .. 'ancestral-start="a0" ancestral-length="%s@a0" muted="0" opaque="1" locked="0" '
        .. 'video-locked="0" automatic="0" whole-file="%d" import="0" external="0" '
        .. 'sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" '
        .. 'position-locked="0" valid-transients="0" stretch="1" shift="1" '
        .. 'layering-index="0" tags="" contents="1" id="%s" type="audio" '
        .. 'envelope-active="0" default-fade-in="0" default-fade-out="0" '
        .. 'fade-in-active="0" fade-out-active="0" scale-amplitude="1" channels="2" '
        .. 'source-0="%s" source-1="%s" master-source-0="%s" master-source-1="%s"/>',
      rname, len, len, whole, next_id(), s1, s2, s1, s2)
  end
  for _, track in ipairs({ { "Main", "main" }, { "Side", "side" } }) do
    local ids = {}
    for ch = 1, 2 do
      ids[ch] = next_id()
      sources[#sources + 1] = string.format(
        '<Source name="%s-%d.wav" type="audio" flags="" id="%s" captured-for="" '
          .. 'channel="0" origin="" gain="1"/>', track[2], ch, ids[ch])
    end
    regions[#regions + 1] = audio_region(track[2], 1, ids[1], ids[2])
    local pl = audio_region(track[2] .. ".1", 0, ids[1], ids[2])
    local n
    xml, n = xml:gsub('(<Playlist [^>]-name="' .. track[1] .. '" type="audio"[^>]-)/>',
      function(head) return head .. ">" .. pl .. "</Playlist>" end, 1)
    if n ~= 1 then fail("no empty playlist for " .. track[1]) end
  end
  local range = string.format(
    '<Location id="%s" name="session" start="a0" end="%s" flags="IsSessionRange" '
      .. 'locked="0" timestamp="0" cue="0"/>', next_id(), len)
  local n1, n2, n3, n4
  xml, n1 = xml:gsub("<Sources/>", function() return "<Sources>" .. table.concat(sources) .. "</Sources>" end, 1)
  xml, n2 = xml:gsub("<Regions/>", function() return "<Regions>" .. table.concat(regions) .. "</Regions>" end, 1)
  xml, n3 = xml:gsub("<Locations/>", function() return "<Locations>" .. range .. "</Locations>" end, 1)
  xml, n4 = xml:gsub('id%-counter="%d+"', 'id-counter="' .. (counter + 1) .. '"', 1)
  if n1 + n2 + n3 + n4 ~= 4 then fail("unexpected session file layout in " .. path) end
  -- The full program opens the plug-in's own editor with the session (the other tools
  -- ignore this): its window entry names the track and the processor.
  local route = xml:match('<Route [^>]-id="(%d+)" name="Main"')
  local proc = xml:match('<Processor id="(%d+)" name="CW Vorandel"')
  if not route or not proc then fail("no plug-in on Main in " .. path) end
  local ui = string.format('<Extra><UI><Window name="P-%s-%s" visible="1" custom-ui="1"/></UI></Extra>', route, proc)
  xml, n1 = xml:gsub("</Session>", function() return ui .. "</Session>" end, 1)
  if n1 ~= 1 then fail("unexpected session file layout in " .. path) end
  write_text(path, xml)
end

local function create(rate, frames)
  local s = create_session(dir, name, rate)
  if not s then fail("cannot create session " .. dir) end
  local order = ARDOUR.PresentationInfo.max_order
  local main = s:new_audio_track(2, 2, nil, 1, "Main", order, ARDOUR.TrackMode.Normal, true):front()
  local side = s:new_audio_track(2, 2, nil, 1, "Side", order, ARDOUR.TrackMode.Normal, true):front()
  -- Looked up by name in Ardour's plug-in cache, which the scanner wrote.
  local proc = ARDOUR.LuaAPI.new_plugin(s, "CW Vorandel", ARDOUR.PluginType.LXVST, "")
  if proc:isnil() then fail("Ardour does not know the plug-in CW Vorandel") end
  if main:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("cannot insert the plug-in") end
  -- Side-chain: a second input port, all four pins on buffers 0-3 (main 1-2, side-chain
  -- 3-4), and the Side track playing only into it, not into the master bus.
  local pi = proc:to_plugininsert()
  if not main:add_sidechain(proc) then fail("cannot add a side-chain") end
  local sc = pi:sidechain_input()
  sc:add_port("", nil, ARDOUR.DataType("audio"))
  if sc:n_ports():n_audio() ~= 2 then fail("side-chain has no two ports") end
  local map = ARDOUR.ChanMapping()
  for pin = 0, 3 do map:set(ARDOUR.DataType("audio"), pin, pin) end
  pi:set_input_map(0, map)
  side:output():disconnect_all(nil)
  for ch = 0, 1 do
    if side:output():audio(ch):connect(sc:audio(ch):name()) ~= 0 then fail("cannot connect Side to the side-chain") end
  end
  s:save_state("", false, false, false, false, false)
  main, side, proc, pi, sc, map, s = nil, nil, nil, nil, nil, nil, nil
  close()
  add_audio(dir .. "/" .. name .. ".ardour", rate, frames)
end

local function set(assignments)
  local s = load_session(dir, name)
  if not s then fail("cannot load session " .. dir) end
  local _, proc = the_plugin(s)
  for _, a in ipairs(assignments) do
    local i, v = a:match("^(%d+)=([%d.]+)$")
    if not i then fail("bad assignment " .. a) end
    if not ARDOUR.LuaAPI.set_processor_param(proc, tonumber(i), tonumber(v)) then
      fail("cannot set parameter " .. i)
    end
  end
  s:save_state("", false, false, false, false, false)
  proc, s = nil, nil
  close()
end

local function show()
  local s = load_session(dir, name)
  if not s then fail("cannot load session " .. dir) end
  local route, proc = the_plugin(s)
  local pi = proc:to_plugininsert()
  local plug = pi:plugin(0)
  local info = plug:get_info()
  print("RESULT name " .. plug:name())
  print("RESULT maker " .. plug:maker())
  print("RESULT inputs " .. info.n_inputs:n_audio())
  print("RESULT outputs " .. info.n_outputs:n_audio())
  print("RESULT latency " .. proc:signal_latency())
  print("RESULT sidechain-ports " .. pi:sidechain_input():n_ports():n_audio())
  for i = 0, plug:parameter_count() - 1 do
    print(string.format("RESULT param %d %s %.6f", i, plug:parameter_label(i),
      ARDOUR.LuaAPI.get_processor_param(proc, i)))
  end
  for _, t in ipairs({ "Main", "Side" }) do
    local track = s:route_by_name(t):to_track()
    print("RESULT regions " .. t .. " " .. track:playlist():region_list():size())
  end
  -- The side-chain must reach the master bus only through the plug-in.
  local side = s:route_by_name("Side"):output()
  for _, to in ipairs({ { "master", s:master_out():input() }, { "sidechain", pi:sidechain_input() } }) do
    local links = 0
    for a = 0, 1 do
      for b = 0, 1 do
        if side:audio(a):connected_to(to[2]:audio(b):name()) then links = links + 1 end
      end
    end
    print("RESULT side-to-" .. to[1] .. " " .. links)
  end
  route, proc, pi, plug, info, side, s = nil, nil, nil, nil, nil, nil, nil
  close()
end

start_engine()
if phase == "create" then
  create(tonumber(arg[4]), tonumber(arg[5]))
elseif phase == "set" then
  set({ table.unpack(arg, 4) })
elseif phase == "show" then
  show()
else
  fail("unknown phase " .. tostring(phase))
end
print("RESULT done " .. phase)
