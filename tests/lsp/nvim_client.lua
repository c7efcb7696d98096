-- Drives `virnquest lsp` from Neovim 0.7 as an author would: open the quest, see the
-- diagnostics, go to a room, hover, edit, stop the server. Writes "ok NAME" or "fail NAME: why"
-- to the result file, then quits. Arguments: the server program, the quest, the result file.
local server, quest, resultFile = unpack(_G.arg or {})
server = server or os.getenv('VIRN_LSP_SERVER')
quest = quest or os.getenv('VIRN_LSP_QUEST')
resultFile = resultFile or os.getenv('VIRN_LSP_RESULT')
local results = {}
local function check(name, ok, why)
  table.insert(results, (ok and 'ok ' or 'fail ') .. name .. (ok and '' or (': ' .. tostring(why))))
end
local function finish()
  local file = io.open(resultFile, 'w')
  file:write(table.concat(results, '\n') .. '\n')
  file:close()
  vim.cmd('qall!')
end
local waitMs = 60000 -- a bound against a hang only; every wait ends on its condition
local exited -- the server's exit code and signal, once it ended

local client = vim.lsp.start_client({
  name = 'virnquest',
  cmd = { server, 'lsp' },
  root_dir = vim.fn.fnamemodify(quest, ':h'),
  init_options = { settleMs = 0 },
  on_exit = function(code, signal) exited = { code = code, signal = signal } end,
})
check('start', client ~= nil, 'no client')
vim.cmd('edit ' .. vim.fn.fnameescape(quest))
local buf = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(buf, client)

-- The line (from 0) holding `text`, and the byte column (from 0) where `text` starts in it.
local function find(text)
  for n, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    local at = line:find(text, 1, true)
    if at then return n - 1, at - 1 end
  end
end

local function diagnosticWith(code)
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    if d.code == code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code == code) then
      return d
    end
  end
end

-- The finding of "% 99" (room above the last) stands at the statement, on a line with
-- Cyrillic letters and a character of two UTF-16 units before it.
local gotDiagnostics = vim.wait(waitMs, function() return diagnosticWith('V003') ~= nil end, 20)
check('diagnostics', gotDiagnostics, vim.inspect(vim.diagnostic.get(buf)))
if gotDiagnostics then
  local d = diagnosticWith('V003')
  local line, col = find('% 99')
  check('diagnostic line', d.lnum == line, d.lnum .. ' ~= ' .. tostring(line))
  check('diagnostic column', d.col == col, d.col .. ' ~= ' .. tostring(col))
  check('diagnostic end', d.end_col == col + 4, d.end_col .. ' ~= ' .. tostring(col + 4))
  check('diagnostic text', d.message:find('комнат', 1, true) ~= nil, d.message)
end

-- Go to the room that "% 2" names: the cursor lands on its entry.
local line, col = find('"% 2"')
vim.api.nvim_win_set_cursor(0, { line + 1, col + 3 })
vim.lsp.buf.definition()
local target = find('- ID: 2')
local jumped = vim.wait(waitMs, function() return vim.api.nvim_win_get_cursor(0)[1] == target + 1 end, 20)
check('definition', jumped, vim.inspect(vim.api.nvim_win_get_cursor(0)))

-- Hover on the same reference tells the room's caption and the start of its story.
vim.api.nvim_win_set_cursor(0, { line + 1, col + 3 })
local answers = vim.lsp.buf_request_sync(buf, 'textDocument/hover',
  vim.lsp.util.make_position_params(), waitMs)
local hover = ''
for _, answer in pairs(answers or {}) do
  if answer.result then hover = answer.result.contents.value end
end
check('hover', hover:find('Поляна', 1, true) and hover:find('Тихая поляна', 1, true), hover)

-- Edit "% 99" into "% 2": the finding goes.
local l99, c99 = find('% 99')
vim.api.nvim_buf_set_text(buf, l99, c99 + 2, l99, c99 + 4, { '2' })
local gone = vim.wait(waitMs, function() return diagnosticWith('V003') == nil end, 20)
check('edit clears the finding', gone, vim.inspect(vim.diagnostic.get(buf)))
-- And a new one appears where it is typed: a word instead of a room number.
local l2, c2 = find('"% 1"')
vim.api.nvim_buf_set_text(buf, l2, c2 + 3, l2, c2 + 4, { 'один' })
local appeared = vim.wait(waitMs, function() return diagnosticWith('V004') ~= nil end, 20)
check('edit brings a finding', appeared, vim.inspect(vim.diagnostic.get(buf)))
if appeared then
  local d = diagnosticWith('V004')
  check('new finding line', d.lnum == l2, d.lnum .. ' ~= ' .. l2)
end

-- "shutdown" and "exit": the server ends by itself with status 0. Quitting before it ended
-- would have Neovim send "shutdown" once more, which the server refuses as a request after
-- shutdown, and Neovim answers the refusal by ending the server with SIGTERM.
vim.lsp.stop_client(client)
local ended = vim.wait(waitMs, function() return exited ~= nil end, 20)
check('server exit', ended and exited.code == 0 and exited.signal == 0, vim.inspect(exited))
finish()
