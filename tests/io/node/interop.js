// The JavaScript side of the graphology and Cytoscape.js interop tests (tests/io/NodeInteropTest.cpp):
//   node interop.js write DIR        graphology's GEXF and JSON and Cytoscape.js's JSON of one graph
//                                    into DIR, with what each library holds (DIR/*.expected.json)
//   node interop.js read KIND FILE   the file read by graphology (gexf, graphml) or Cytoscape.js
//                                    (cytoscape), printed as what the library holds
// "What a library holds" is one shape for both: {directed, nodes: [{key, attributes}], edges:
// [{source, target, attributes}]}, attributes with their JavaScript types.
'use strict';

const fs = require('fs');
const path = require('path');
const Graph = require('graphology');
const gexf = require('graphology-gexf');
const graphml = require('graphology-graphml');
const cytoscape = require('cytoscape');

/// Names with a quote, a comma, a backslash, an ampersand, a newline, UTF-8 and a number's look.
const NAMES = ['plain', 'quo"te', 'com,ma', 'back\\slash & <tag>', 'new\nline', 'M\u00fcller \u20ac \u{1F600}', '007'];

function holdsOfGraphology(graph) {
  return {
    directed: graph.type === 'directed',
    nodes: graph.mapNodes((key, attributes) => ({key, attributes})),
    edges: graph.mapEdges((key, attributes, source, target) => ({source, target, attributes})),
  };
}

function holdsOfCytoscape(cy) {
  const strip = (data, drop) => {
    const out = {};
    for (const [k, v] of Object.entries(data)) if (!drop.includes(k)) out[k] = v;
    return out;
  };
  return {
    directed: true,
    nodes: cy.nodes().map((n) => ({key: n.id(), attributes: strip(n.data(), ['id']), position: n.position()})),
    edges: cy.edges().map((e) => ({source: e.source().id(), target: e.target().id(),
                                   attributes: strip(e.data(), ['id', 'source', 'target'])})),
  };
}

function graphologyGraph() {
  const graph = new Graph({type: 'directed', multi: true, allowSelfLoops: true});
  NAMES.forEach((name, i) => {
    const attributes = {label: 'node ' + name, x: i * 1.5, y: -2.25 * i, size: 2 + i};
    if (i % 2 === 0) attributes.score = 0.1 + i; // missing on the odd nodes
    if (i < 3) attributes.count = 1000000 * i - 7;
    if (i === 1 || i === 4) attributes.flag = i === 1;
    if (i === 0) attributes.code = '007';
    if (i === 2) attributes.note = 'say "hi", then go\nnext line';
    if (i === 3) attributes.color = '#ff0000';
    graph.addNode(name, attributes);
  });
  graph.addEdge(NAMES[0], NAMES[1], {weight: 2.5, kind: 'first'});
  graph.addEdge(NAMES[0], NAMES[1], {weight: -1}); // a multi-edge
  graph.addEdge(NAMES[2], NAMES[2], {kind: 'loop'}); // a self-loop
  graph.addEdge(NAMES[5], NAMES[6], {weight: 1e-9, kind: '3.0'});
  return graph;
}

function cytoscapeGraph() {
  const nodes = NAMES.map((name, i) => {
    const data = {id: name, label: 'node ' + name};
    if (i % 2 === 0) data.score = 0.1 + i;
    if (i < 3) data.count = 1000000 * i - 7;
    if (i === 1 || i === 4) data.flag = i === 1;
    if (i === 0) data.code = '007';
    if (i === 2) data.note = 'say "hi", then go\nnext line';
    return {group: 'nodes', data, position: {x: 10 * i, y: 20 - 5 * i}};
  });
  const edges = [
    {group: 'edges', data: {id: 'e0', source: NAMES[0], target: NAMES[1], weight: 2.5, kind: 'first'}},
    {group: 'edges', data: {id: 'e1', source: NAMES[0], target: NAMES[1], weight: -1}},
    {group: 'edges', data: {id: 'e2', source: NAMES[2], target: NAMES[2], kind: 'loop'}},
    {group: 'edges', data: {id: 'e3', source: NAMES[5], target: NAMES[6], weight: 1e-9, kind: '3.0'}},
  ];
  return cytoscape({headless: true, styleEnabled: false, layout: {name: 'preset'}, elements: nodes.concat(edges)});
}

function write(dir) {
  const graph = graphologyGraph();
  const holds = JSON.stringify(holdsOfGraphology(graph), null, 1);
  fs.writeFileSync(path.join(dir, 'graphology.gexf'), gexf.write(graph));
  fs.writeFileSync(path.join(dir, 'graphology.gexf.expected.json'), holds);
  fs.writeFileSync(path.join(dir, 'graphology.json'), JSON.stringify(graph.export()));
  fs.writeFileSync(path.join(dir, 'graphology.json.expected.json'), holds);
  const cy = cytoscapeGraph();
  fs.writeFileSync(path.join(dir, 'cytoscape.cyjs'), JSON.stringify(cy.json()));
  fs.writeFileSync(path.join(dir, 'cytoscape.cyjs.expected.json'), JSON.stringify(holdsOfCytoscape(cy), null, 1));
}

function read(kind, file) {
  const text = fs.readFileSync(file, 'utf8');
  let holds;
  if (kind === 'gexf') holds = holdsOfGraphology(gexf.parse(Graph, text));
  else if (kind === 'graphml') holds = holdsOfGraphology(graphml.parse(Graph, text));
  else if (kind === 'cytoscape') {
    const json = JSON.parse(text);
    holds = holdsOfCytoscape(cytoscape({headless: true, styleEnabled: false, layout: {name: 'preset'}, elements: json.elements}));
  } else throw new Error('unknown kind ' + kind);
  process.stdout.write(JSON.stringify(holds));
}

const [command, ...rest] = process.argv.slice(2);
if (command === 'write' && rest.length === 1) write(rest[0]);
else if (command === 'read' && rest.length === 2) read(rest[0], rest[1]);
else {
  process.stderr.write('usage: node interop.js write DIR | read gexf|graphml|cytoscape FILE\n');
  process.exit(2);
}
